/*
 * Checks that listeners registered on a text path are called, with the value, when that path is
 * triggered. Two recorders write "name:type" lines into one shared log, so a single comparison
 * shows who was called, how often and in which order.
 */
#include "game/data/data_trigger.h"

#include <gtest/gtest.h>

#include "game/data/data_fixture.h"

namespace {

using datatest::Recorder;
using tombeck::DataTrigger;

class DataTriggerTest : public testsupport::EngineTest {
 protected:
  std::vector<std::string> log;
  Recorder a{"a", &log}, b{"b", &log};
};

TEST_F(DataTriggerTest, TriggeringAnUnknownPathDoesNothingAndCreatesNoEntry) {
  // Registering makes an entry; neither triggering a path nor removing a listener from it does.
  DataTrigger::TriggerEventData(1, "inventory");
  EXPECT_FALSE(DataTrigger::HasPath("inventory"));
  DataTrigger::UnRegisterValueChange("inventory", a.Delegate());
  EXPECT_FALSE(DataTrigger::HasPath("inventory"));
}

TEST_F(DataTriggerTest, ListenersRunInRegistrationOrderOnTheirExactPathOnly) {
  DataTrigger::RegisterValueChange("inventory", b.Delegate());
  DataTrigger::RegisterValueChange("inventory", a.Delegate());
  DataTrigger::RegisterValueChange("inventory/potion", a.Delegate());
  // Of the three triggers only the first matches: paths compare in full and by case, so Inventory
  // and inv reach nobody, and the listener on inventory/potion does not hear its parent.
  DataTrigger::TriggerEventData(3, "inventory");
  DataTrigger::TriggerEventData(3, "Inventory");
  DataTrigger::TriggerEventData(3, "inv");
  EXPECT_EQ((std::vector<std::string>{"b:int", "a:int"}), log);
}

TEST_F(DataTriggerTest, ATwiceRegisteredListenerIsCalledTwiceAndOneRemovalTakesBoth) {
  DataTrigger::RegisterValueChange("p", a.Delegate());
  DataTrigger::RegisterValueChange("p", b.Delegate());
  DataTrigger::RegisterValueChange("p", a.Delegate());
  DataTrigger::TriggerEventData(true, "p");
  EXPECT_EQ((std::vector<std::string>{"a:bool", "b:bool", "a:bool"}), log);

  log.clear();
  DataTrigger::UnRegisterValueChange("p", a.Delegate());  // a fresh delegate, equal by target and function
  DataTrigger::TriggerEventData(true, "p");
  EXPECT_EQ((std::vector<std::string>{"b:bool"}), log);
  DataTrigger::UnRegisterValueChange("p", b.Delegate());
  EXPECT_TRUE(DataTrigger::HasPath("p")) << "the entry stays, empty";
  EXPECT_EQ(DataTrigger::ListenerCount("p"), 0u);
}

// A listener that removes itself while being notified (a screen closing on a change).
struct SelfRemover {
  std::vector<std::string>* log;
  void On(const tombeck::DataValue&) {
    log->push_back("self");
    // A newly bound delegate removes the registered one, since both have the same target and
    // function.
    DataTrigger::UnRegisterValueChange("p", tombeck::DelegateValueChange::Bind(this, &SelfRemover::On));
  }
};

TEST_F(DataTriggerTest, RemovalDuringAnAnnouncementTakesEffectFromTheNextOne) {
  SelfRemover remover{&log};
  DataTrigger::RegisterValueChange("p", tombeck::DelegateValueChange::Bind(&remover, &SelfRemover::On));
  DataTrigger::RegisterValueChange("p", a.Delegate());
  // The first call still reaches a although the list was changed while it ran; the second finds
  // only a. That gives self, a, a.
  DataTrigger::TriggerEventData(1, "p");
  DataTrigger::TriggerEventData(1, "p");
  EXPECT_EQ((std::vector<std::string>{"self", "a:int", "a:int"}), log);
}

}  // namespace
