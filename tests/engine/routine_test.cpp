/*
 * Drives coroutines and delayed calls by ticking an engine by hand, so each wait can be checked
 * frame by frame. A routine is started on a component, runs at once to its first co_await, and is
 * resumed by later ticks until it finishes, is stopped, or its object is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine.h"
#include "support/engine_fixture.h"

namespace {

class Host : public engine::Component {};

// Shared by the whole file, hence the clear in SetUp: without it a second test using Steps would
// see the first one's trace.
std::vector<std::string> steps;

// `flag` is a bare pointer read on later ticks, so the caller's bool must outlive the routine;
// `op` is held by the coroutine itself.
engine::Routine Steps(bool* flag, std::shared_ptr<engine::AsyncOperation> op) {
  steps.push_back("start");
  co_await engine::NextFrame{};
  steps.push_back("next-frame");
  co_await engine::WaitSeconds{0.5f};
  steps.push_back("half-second");
  co_await engine::Until([flag] { return *flag; });
  steps.push_back("until");
  co_await op;
  steps.push_back("operation");
  co_await engine::EndOfFrame{};
  steps.push_back("end-of-frame");
}

engine::Routine Counter(int* count) {
  for (;;) {
    ++*count;
    co_await engine::NextFrame{};
  }
}

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override { steps.clear(); }
  engine::Engine engine;
  // Built from `engine`, so it must stay declared after it: members are initialised in declaration
  // order.
  Host* host = engine.CreateGameObject("host")->AddComponent<Host>();
};

TEST_F(RoutineTest, WaitsResumeWhenTheirConditionHolds) {
  bool flag = false;
  auto op = std::make_shared<engine::AsyncOperation>();
  host->StartCoroutine(Steps(&flag, op));
  EXPECT_EQ(steps, (std::vector<std::string>{"start"})) << "runs at once to its first wait";
  engine.Tick(0.125);
  EXPECT_EQ(steps.back(), "next-frame");
  // The half-second wait began in the tick above. Three ticks make 0.375 s and the fourth exactly
  // 0.5, as 0.125 has no rounding error in binary.
  for (int i = 0; i < 3; ++i) engine.Tick(0.125);
  EXPECT_EQ(steps.back(), "next-frame") << "0.375 s of game time is not enough";
  engine.Tick(0.125);
  EXPECT_EQ(steps.back(), "half-second");
  engine.Tick(0.125);
  EXPECT_EQ(steps.back(), "half-second");
  flag = true;
  engine.Tick(0.125);
  EXPECT_EQ(steps.back(), "until");
  op->Complete();
  engine.Tick(0.125);
  EXPECT_EQ(steps.back(), "end-of-frame") << "the end-of-frame wait ends in the same frame";
}

TEST_F(RoutineTest, RoutineEndsWithItsComponent) {
  int count = 0;
  host->StartCoroutine(Counter(&count));
  engine.Tick(0.016);
  EXPECT_EQ(count, 2);
  engine.Destroy(host->gameObject());
  engine.Tick(0.016);
  engine.Tick(0.016);
  // The count was 2 before Destroy: one from the start, one from the tick. The bound of 3 leaves
  // room for one last resume, but not for one per tick.
  EXPECT_LE(count, 3);
  EXPECT_EQ(engine.routines().Count(), 0u);
}

TEST_F(RoutineTest, StopsWhenItsObjectIsDeactivated) {
  int count = 0;
  host->StartCoroutine(Counter(&count));
  // Deactivating ends the routine rather than pausing it: reactivation brings no further count.
  host->gameObject()->SetActive(false);
  engine.Tick(0.016);
  host->gameObject()->SetActive(true);
  engine.Tick(0.016);
  EXPECT_EQ(count, 1);
}

TEST_F(RoutineTest, CreatedWithoutStartingThenStartedElsewhere) {
  int count = 0;
  engine::Routine later = Counter(&count);
  engine.Tick(0.016);
  EXPECT_EQ(count, 0) << "a routine does nothing until started";
  auto* other = engine.CreateGameObject("other")->AddComponent<Host>();
  auto id = other->StartCoroutine(std::move(later));
  EXPECT_EQ(count, 1);
  EXPECT_TRUE(other->IsRoutineRunning(id));
  other->StopCoroutine(id);
  engine.Tick(0.016);
  EXPECT_EQ(count, 1);
}

TEST_F(RoutineTest, DelayedCallsRunOnceAndCancelByName) {
  int a = 0, b = 0;
  host->Invoke("A", 0.5f, [&] { ++a; });
  host->Invoke("B", 0.5f, [&] { ++b; });
  EXPECT_TRUE(host->IsInvoking("A"));
  // B has the same delay as A, so its zero can only come from the cancel.
  host->CancelInvoke("B");
  testsupport::Tick(engine, 40);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 0);
  EXPECT_FALSE(host->IsInvoking("A"));
}

}  // namespace
