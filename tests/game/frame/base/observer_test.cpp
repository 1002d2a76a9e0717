/*
 * Checks the topic-based observer: callbacks are bound from an object and a method, held in a set
 * under a topic name, and called by Notify. The tests register Listener methods, notify, then read
 * the listener's call counter or the topic table. They all work on the one Observer instance,
 * reached through the fixture.
 */
#include "game/frame/base/observer.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "support/engine_fixture.h"

namespace {
using namespace Varnholt::Base::DesignPattern;

struct Listener {
  int calls = 0;
  Observer* observer = nullptr;
  // The tests call Notify with a topic alone, so the data that reaches a callback must be null.
  void OnEvent(engine::Component* data) {
    EXPECT_EQ(data, nullptr);
    ++calls;
  }
  void Throw(engine::Component*) { throw std::runtime_error("listener failed"); }
  void AddAnother(engine::Component*) { observer->AddObserver("t", CallBackObsever::Bind(this, &Listener::OnEvent)); }
};

class ObserverTest : public testsupport::EngineTest {
 protected:
  Observer& observer = *Observer::Instance();
};

TEST_F(ObserverTest, NotifyOnAnUnknownTopicLeavesAnEmptySet) {
  observer.Notify("never");
  ASSERT_EQ(observer.topics().count("never"), 1u);
  EXPECT_TRUE(observer.topics().at("never").empty());
  Listener l;
  observer.RemoveObserver("other", CallBackObsever::Bind(&l, &Listener::OnEvent));
  EXPECT_EQ(observer.topics().count("other"), 1u) << "a removal also names the topic";
}

TEST_F(ObserverTest, SameCallbackIsHeldOnceAndRemovedOnce) {
  Listener a, b;
  observer.AddObserver("t", CallBackObsever::Bind(&a, &Listener::OnEvent));
  observer.AddObserver("t", CallBackObsever::Bind(&a, &Listener::OnEvent));
  observer.AddObserver("t", CallBackObsever::Bind(&b, &Listener::OnEvent));
  observer.Notify("t");
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 1);
  // A fresh Bind of the same object and method has to compare equal to the stored one, or nothing
  // would be removed and a.calls would reach 2.
  observer.RemoveObserver("t", CallBackObsever::Bind(&a, &Listener::OnEvent));
  observer.Notify("t");
  EXPECT_EQ(a.calls, 1);
  EXPECT_EQ(b.calls, 2);
}

TEST_F(ObserverTest, AThrowingCallbackStopsTheNotification) {
  Listener thrower, after;
  observer.AddObserver("t", CallBackObsever::Bind(&thrower, &Listener::Throw));
  observer.AddObserver("t", CallBackObsever::Bind(&after, &Listener::OnEvent));
  EXPECT_THROW(observer.Notify("t"), std::runtime_error);
  // Zero holds only if thrower is called before after, so the test depends on that call order.
  EXPECT_EQ(after.calls, 0);
  observer.RemoveObserver("t", CallBackObsever::Bind(&thrower, &Listener::Throw));
  observer.Notify("t");
  EXPECT_EQ(after.calls, 1) << "the topic works again after the failure";
}

TEST_F(ObserverTest, ChangingTheTopicBeingNotifiedFails) {
  Listener adder;
  adder.observer = &observer;
  observer.AddObserver("t", CallBackObsever::Bind(&adder, &Listener::AddAnother));
  EXPECT_THROW(observer.Notify("t"), std::logic_error);
  // AddAnother offers a different method of the same object, which is no duplicate, so a size of 1
  // means the add was refused.
  EXPECT_EQ(observer.topics().at("t").size(), 1u);
}

}  // namespace
