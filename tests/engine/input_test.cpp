/*
 * Queues touches and keys as a host would, steps the engine and checks what the static Input
 * getters show after each Tick. A touch shows one phase per frame, so a press, its moves and its
 * release queued together are spread over several frames. An ended or cancelled touch shows that
 * phase for one frame and is then gone. The last test is separate and covers delegate equality.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/delegate.h"
#include "engine/engine.h"

namespace {
using engine::TouchPhase;

TEST(InputTest, TouchPhasesAndMovementSinceLastFrame) {
  engine::Engine engine;
  auto& in = engine.input();
  // The 3 is the finger's id, while GetTouch below takes a position in the current list, so this
  // lone touch is at 0.
  in.QueueTouch(3, TouchPhase::Began, {10, 10});
  engine.Tick(0.016);
  ASSERT_EQ(engine::Input::touchCount(), 1);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Began);
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Stationary);
  // Two moves in one frame add up: from (10, 10) to (35, 10) is (25, 0). Counting the last move
  // alone would give (15, -5).
  in.QueueTouch(3, TouchPhase::Moved, {20, 15});
  in.QueueTouch(3, TouchPhase::Moved, {35, 10});
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, glm::vec2(25, 0));
  in.QueueTouch(3, TouchPhase::Canceled, {35, 10});
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Canceled);
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

TEST(InputTest, ATapBetweenTwoFramesShowsBothEnds) {
  engine::Engine engine;
  engine.input().QueueTouch(0, TouchPhase::Began, {5, 5});
  engine.input().QueueTouch(0, TouchPhase::Ended, {5, 5});
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Began);
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::GetTouch(0).phase, TouchPhase::Ended);
  engine.Tick(0.016);
  EXPECT_EQ(engine::Input::touchCount(), 0);
}

// The mouse is one finger: a click on a button and a drag begun at once after
// it used to lose the drag's press (the finger was still showing its end),
// so the drag turned nothing. The new touch begins once the old one is gone.
TEST(InputTest, AFingerDownAgainBeforeItsLastTouchEndedShowsBothTouches) {
  engine::Engine engine;
  auto& in = engine.input();
  // Each call advances one frame and then copies every touch, so the calls below are successive
  // frames and also check the number of touches.
  auto phases = [&] {
    engine.Tick(0.016);
    std::vector<std::pair<TouchPhase, glm::vec2>> out;
    for (int i = 0; i < engine::Input::touchCount(); ++i)
      out.emplace_back(engine::Input::GetTouch(i).phase, engine::Input::GetTouch(i).position);
    return out;
  };
  using Seen = std::vector<std::pair<TouchPhase, glm::vec2>>;
  in.QueueTouch(0, TouchPhase::Began, {5, 5});
  in.QueueTouch(0, TouchPhase::Ended, {5, 5});
  in.QueueTouch(0, TouchPhase::Began, {50, 50});
  in.QueueTouch(0, TouchPhase::Moved, {60, 50});
  EXPECT_EQ(phases(), (Seen{{TouchPhase::Began, {5, 5}}}));
  // This move belongs to the second press, which is still waiting. The frame that follows must
  // show the first touch ending at (5, 5), untouched by it.
  in.QueueTouch(0, TouchPhase::Moved, {70, 50});
  EXPECT_EQ(phases(), (Seen{{TouchPhase::Ended, {5, 5}}}));
  EXPECT_EQ(phases(), (Seen{{TouchPhase::Began, {50, 50}}})) << "the second press, where it went down";
  const Seen moved = phases();
  ASSERT_EQ(moved.size(), 1u);
  EXPECT_EQ(moved[0], (std::pair{TouchPhase::Moved, glm::vec2(70, 50)}));
  // Measured from the press at (50, 50) to (70, 50), so the moves to 60 and to 70 both count
  // although they were queued in different frames.
  EXPECT_EQ(engine::Input::GetTouch(0).deltaPosition, glm::vec2(20, 0)) << "every pixel it moved";
}

// A fast swipe on a busy frame: the host queues the press and the first moves
// before one frame, the last move and the release before another. The touches
// still show where the finger went down and every pixel it moved.
TEST(InputTest, EveryMovementShowsWhateverTheFrameHeld) {
  for (const TouchPhase end : {TouchPhase::Ended, TouchPhase::Canceled}) {
    const bool lifted = end == TouchPhase::Ended;
    engine::Engine engine;
    auto& in = engine.input();
    // ASSERT macros can't be used in a lambda that returns a value, so a wrong count is reported
    // and an empty touch is returned in place of reading one that isn't there.
    auto frame = [&] {
      engine.Tick(0.016);
      EXPECT_EQ(engine::Input::touchCount(), 1);
      return engine::Input::touchCount() == 1 ? engine::Input::GetTouch(0) : engine::Touch{};
    };
    in.QueueTouch(0, TouchPhase::Began, {100, 100});
    in.QueueTouch(0, TouchPhase::Moved, {90, 100});
    in.QueueTouch(0, TouchPhase::Moved, {60, 104});
    engine::Touch t = frame();
    EXPECT_EQ(t.phase, TouchPhase::Began);
    EXPECT_EQ(t.position, glm::vec2(100, 100)) << "where it went down";
    t = frame();
    EXPECT_EQ(t.phase, TouchPhase::Moved);
    // From the press at (100, 100) to the last queued move at (60, 104).
    EXPECT_EQ(t.deltaPosition, glm::vec2(-40, 4)) << "the moves queued with the press";

    in.QueueTouch(0, TouchPhase::Moved, {20, 104});
    in.QueueTouch(0, end, {20, 104});
    t = frame();
    // A release waits one frame so that the move from x 60 to 20 shows first. A cancel has no such
    // frame: it appears at once, at the final position and with no movement of its own.
    if (lifted) {
      EXPECT_EQ(t.phase, TouchPhase::Moved);
      EXPECT_EQ(t.deltaPosition, glm::vec2(-40, 0)) << "the move queued with the release";
      t = frame();
    }
    EXPECT_EQ(t.phase, end) << "a cancel ends at once";
    EXPECT_EQ(t.position, glm::vec2(20, 104));
    EXPECT_EQ(t.deltaPosition, glm::vec2(0));
    engine.Tick(0.016);
    EXPECT_EQ(engine::Input::touchCount(), 0);
  }
}

TEST(InputTest, KeyEdgesLastOneFrame) {
  engine::Engine engine;
  engine.input().QueueKey(engine::Key::Space, true);
  engine.Tick(0.016);
  EXPECT_TRUE(engine::Input::GetKeyDown(engine::Key::Space));
  // No release is queued, so only the press edge expires here and the key still counts as held.
  engine.Tick(0.016);
  EXPECT_FALSE(engine::Input::GetKeyDown(engine::Key::Space));
  EXPECT_TRUE(engine::Input::GetKey(engine::Key::Space));
}

TEST(DelegateTest, EqualOnTargetAndFunction) {
  struct T {
    void A(int) {}
    void B(int) {}
  } x, y;
  using Fn = engine::Delegate<void(int)>;
  // The checks vary one part at a time: the same pair is equal, then another function on the same
  // object differs, then the same function on another object differs.
  EXPECT_EQ(Fn::Bind(&x, &T::A), Fn::Bind(&x, &T::A));
  EXPECT_FALSE(Fn::Bind(&x, &T::A) == Fn::Bind(&x, &T::B));
  EXPECT_FALSE(Fn::Bind(&x, &T::A) == Fn::Bind(&y, &T::A));
}

}  // namespace
