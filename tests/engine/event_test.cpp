// The one listener rule: order of adding, additions from the next raise on,
// removals at once (even later in the same raise), and a raise that outlives
// the event's owner.
#include "engine/event.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace engine {
namespace {

// Three listeners "a", "b", "c"; during the first raise, listener `actor`
// does `action` to `target`. Both raises are logged.
struct RaiseCase {
  const char* name;
  int actor;
  enum { RemoveIt, AddOne, ClearAll } action;
  int target;
  const char* first;   // the first raise's calls
  const char* second;  // the next raise's
};

class EventDuringRaise : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(EventDuringRaise, FollowsTheRule) {
  const RaiseCase& c = GetParam();
  Event<int> event;
  std::string log;
  ListenerId ids[3] = {};
  bool acted = false;
  for (int i = 0; i < 3; ++i)
    ids[i] = event.Add([&, i](int) {
      log += static_cast<char>('a' + i);
      if (i != c.actor || acted) return;
      acted = true;
      if (c.action == RaiseCase::RemoveIt) event.Remove(ids[c.target]);
      if (c.action == RaiseCase::AddOne) event.Add([&](int) { log += 'n'; });
      if (c.action == RaiseCase::ClearAll) event.Clear();
    });
  event.Invoke(1);
  EXPECT_EQ(log, c.first);
  log.clear();
  event.Invoke(2);
  EXPECT_EQ(log, c.second);
}

INSTANTIATE_TEST_SUITE_P(Cases, EventDuringRaise,
                         ::testing::Values(RaiseCase{"RemovesItself", 1, RaiseCase::RemoveIt, 1, "abc", "ac"},
                                           RaiseCase{"RemovesALaterOne", 0, RaiseCase::RemoveIt, 2, "ab", "ab"},
                                           RaiseCase{"RemovesAnEarlierOne", 2, RaiseCase::RemoveIt, 0, "abc", "bc"},
                                           RaiseCase{"AddsOne", 0, RaiseCase::AddOne, 0, "abc", "abcn"},
                                           RaiseCase{"ClearsAll", 0, RaiseCase::ClearAll, 0, "a", ""}),
                         [](const ::testing::TestParamInfo<RaiseCase>& p) { return std::string(p.param.name); });

TEST(EventTest, IdsAreNonZeroAndUniqueAndAStaleIdRemovesNothing) {
  Event<> event;
  int calls = 0;
  const ListenerId a = event.Add([&] { ++calls; });
  const ListenerId b = event.Add([&] { calls += 10; });
  EXPECT_NE(a, 0u);
  EXPECT_NE(a, b);
  event.Remove(a);
  event.Remove(a);  // already gone
  event.Remove(0);
  EXPECT_EQ(event.Count(), 1u);
  event.Invoke();
  EXPECT_EQ(calls, 10);
  event.Clear();
  EXPECT_FALSE(event.HasListeners());
  EXPECT_NE(event.Add([] {}), b) << "ids are not reused after a clear";
}

TEST(EventTest, AListenerMayDestroyTheOwnerAndTheRaiseGoesOn) {
  struct Owner {
    Event<const std::string&> changed;
  };
  auto owner = std::make_unique<Owner>();
  std::vector<std::string> heard;
  owner->changed.Add([&](const std::string& s) {
    heard.push_back("first " + s);
    owner.reset();
  });
  owner->changed.Add([&](const std::string& s) { heard.push_back("second " + s); });
  owner->changed.Invoke("x");
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(heard, (std::vector<std::string>{"first x", "second x"}));
}

}  // namespace
}  // namespace engine
