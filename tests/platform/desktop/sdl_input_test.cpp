// SDL events to engine touches and keys, with synthetic events (no display).
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "platform/desktop/sdl_input.h"
#include "support/engine_fixture.h"

namespace {

using engine::Key;
using engine::TouchPhase;

// SDL_Event is a union, so the fields to fill depend on the type: motion events and button events
// keep their position in different members.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.which = which;
  }
  return e;
}

// Finger positions are fractions of the window from 0 to 1, with y running down from the top,
// unlike the mouse's window coordinates.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event KeyEvent(SDL_Scancode code, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = code;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}

// The window is 640x360 and the render size 1280x720, so mouse positions double on their way to
// the engine, and y is flipped.
class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() { input.SetSizes({640, 360}, {1280, 720}); }
  // Events handed to the input show up in the engine after a tick. Callers that go on stepping
  // copy the returned list, which belongs to the engine.
  const std::vector<engine::Touch>& Step() {
    testsupport::Tick(engine);
    return engine.input().touches();
  }
  engine::Engine engine;
  platform::SdlInput input{engine.input()};
};

TEST_F(SdlInputTest, MouseIsFingerZeroInRenderPixelsFromTheBottomLeft) {
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 60));
  auto touches = Step();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].fingerId, 0);
  EXPECT_EQ(touches[0].phase, TouchPhase::Began);
  // x is 100 * 2 = 200; y is 720 - 60 * 2 = 600.
  EXPECT_EQ(touches[0].position, glm::vec2(200, 600));

  input.Handle(Mouse(SDL_MOUSEMOTION, 110, 70));
  touches = Step();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, TouchPhase::Moved);
  // Ten window pixels right and down become 20 right and, with y pointing up, -20.
  EXPECT_EQ(touches[0].deltaPosition, glm::vec2(20, -20));

  input.Handle(Mouse(SDL_MOUSEBUTTONUP, 110, 70));
  touches = Step();
  ASSERT_EQ(touches.size(), 1u);
  EXPECT_EQ(touches[0].phase, TouchPhase::Ended);
  // Motion without a pressed button, and the mouse events a touch screen
  // echoes, are not touches.
  input.Handle(Mouse(SDL_MOUSEMOTION, 300, 300));
  // SDL marks mouse events made from touches with this id; taking them would report the same
  // finger twice.
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 300, 300, SDL_TOUCH_MOUSEID));
  EXPECT_TRUE(Step().empty());
}

// Id 0 belongs to the mouse, so SDL's own ids 501 and 502 become 1 and 2.
TEST_F(SdlInputTest, TouchScreenFingersTakeTheSmallestFreeIdFromOne) {
  input.Handle(Finger(SDL_FINGERDOWN, 501, 0.25f, 0.5f));
  input.Handle(Finger(SDL_FINGERDOWN, 502, 0.75f, 0.0f));
  auto touches = Step();
  ASSERT_EQ(touches.size(), 2u);
  EXPECT_EQ(touches[0].fingerId, 1);
  EXPECT_EQ(touches[0].position, glm::vec2(320, 360));
  EXPECT_EQ(touches[1].fingerId, 2);
  EXPECT_EQ(touches[1].position, glm::vec2(960, 720));

  input.Handle(Finger(SDL_FINGERUP, 501, 0.25f, 0.5f));
  // This tick lets the lifted finger's end be reported before its id is given out again.
  Step();
  input.Handle(Finger(SDL_FINGERDOWN, 503, 0.5f, 0.5f));
  touches = Step();
  ASSERT_EQ(input.fingersDown(), 2);
  bool reused = false;
  // Finger 502 still holds id 2, so the new finger must get the freed 1 and not 3.
  for (const engine::Touch& t : touches) reused |= t.fingerId == 1 && t.phase == TouchPhase::Began;
  EXPECT_TRUE(reused);
}

TEST_F(SdlInputTest, KeysByPositionBothShiftsAndNoRepeat) {
  input.Handle(KeyEvent(SDL_SCANCODE_W, true));
  input.Handle(KeyEvent(SDL_SCANCODE_LSHIFT, true));
  input.Handle(KeyEvent(SDL_SCANCODE_RSHIFT, true));
  Step();
  EXPECT_TRUE(engine.input().GetKeyDown(Key::W));
  EXPECT_TRUE(engine.input().GetKey(Key::Shift));

  // A repeat of a held key must not count as a new press.
  input.Handle(KeyEvent(SDL_SCANCODE_W, true, /*repeat=*/true));
  // Both Shift keys map to one engine key, which may go up only when the second of them is
  // released.
  input.Handle(KeyEvent(SDL_SCANCODE_LSHIFT, false));
  Step();
  EXPECT_FALSE(engine.input().GetKeyDown(Key::W));
  EXPECT_TRUE(engine.input().GetKey(Key::Shift)) << "the right Shift is still held";

  input.Handle(KeyEvent(SDL_SCANCODE_RSHIFT, false));
  input.Handle(KeyEvent(SDL_SCANCODE_7, true));
  Step();
  EXPECT_FALSE(engine.input().GetKey(Key::Shift));
  EXPECT_TRUE(engine.input().GetKeyDown(Key::Num7));
}

TEST_F(SdlInputTest, WheelStepsFollowTheFlippedFlag) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = 2;
  // The flipped flag says that the reported direction is reversed, so the sign is turned back: 2
  // becomes -2.
  e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
  input.Handle(e);
  Step();
  EXPECT_EQ(engine.input().wheel(), -2);
}

TEST_F(SdlInputTest, ReleaseAllCancelsFingersAndLiftsKeys) {
  input.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
  input.Handle(Finger(SDL_FINGERDOWN, 9, 0.5f, 0.5f));
  input.Handle(KeyEvent(SDL_SCANCODE_D, true));
  Step();
  // Mouse and finger touches must end as Canceled rather than Ended, so the game can tell an
  // interruption from a real release, while held keys get an ordinary key-up.
  input.ReleaseAll();
  const auto touches = Step();
  ASSERT_EQ(touches.size(), 2u);
  for (const engine::Touch& t : touches) EXPECT_EQ(t.phase, TouchPhase::Canceled);
  EXPECT_TRUE(engine.input().GetKeyUp(Key::D));
  EXPECT_FALSE(input.isMouseDown());
  EXPECT_EQ(input.fingersDown(), 0);
}

}  // namespace
