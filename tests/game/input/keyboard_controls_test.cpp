/*
 * Queued key events and fixed frames drive the keyboard side of the on-screen controls, and the
 * results are read back as joystick axes, button states, crouch and flight flags, or the selected
 * slot. A key stays held from its queued press to its queued release, so events take effect only
 * in a later frame and cases must release what they press. Several tests mix in on-screen button
 * presses or opened panels, because keys, touch and panels act on the same controller state.
 */
#include "game/input/keyboard_controls.h"

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "engine/input.h"
#include "voxel/first_person_controller.h"
#include "voxel/voxel_player.h"

namespace {

using namespace inputtest;
using engine::Key;
using voxel::ButtonState;
using voxel::InputButton;

class KeyboardTest : public ControlsFixture {
 protected:
  // Inside the tests, Key(...) calls this member while Key::W still names the enum, since lookup
  // before :: skips functions. A bare Key used as a type would find the member, hence engine::Key
  // in declarations.
  void Key(engine::Key k, bool down) { engine->input().QueueKey(k, down); }
  // Press and release get a frame each, so checks after a Tap see the state one frame after the
  // press.
  void Tap(engine::Key k) {
    Key(k, true);
    Frame();
    Key(k, false);
    Frame();
  }
};

TEST_F(KeyboardTest, WasdMovesThroughTheJoystick) {
  struct Case {
    const char* what;
    std::vector<engine::Key> held;
    glm::vec2 axes;
  };
  // Two perpendicular keys add up to (1, 1), of length 1.414; scaled back to length 1, each axis
  // is 0.7071.
  const float d = 0.70710678f;
  const Case cases[] = {
      {"W", {Key::W}, {0, 1}},
      {"S", {Key::S}, {0, -1}},
      {"W and D", {Key::W, Key::D}, {d, d}},
      {"A and D cancel", {Key::A, Key::D}, {0, 0}},
      {"nothing", {}, {0, 0}},
  };
  for (const Case& c : cases) {
    for (engine::Key k : c.held) Key(k, true);
    Frame();
    EXPECT_NEAR(ctl_->horizontalAxis, c.axes.x, 1e-5f) << c.what;
    EXPECT_NEAR(ctl_->verticalAxis, c.axes.y, 1e-5f) << c.what;
    // Keys left down would leak into the next case: W still held would cancel S and read 0 instead
    // of -1.
    for (engine::Key k : c.held) Key(k, false);
    Frame();
  }
  // Hidden with the build-complete panel, the stick moves nobody.
  BuildCompleteOpensOrCloses();
  Key(Key::W, true);
  Frame();
  EXPECT_EQ(ctl_->verticalAxis, 0);
}

TEST_F(KeyboardTest, SpaceJumpsAndADoubleSpaceSwitchesFlyingLikeTheButtons) {
  Key(Key::Space, true);
  Frame();
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Down));
  Frames(3);
  Key(Key::Space, false);
  Frame();
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Up));
  Frames(5);
  // This press comes ten frames, about 0.17 s, after the first one, close enough to count as a
  // double.
  Tap(Key::Space);
  EXPECT_TRUE(Is(InputButton::Fly, ButtonState::Down));
  EXPECT_TRUE(ctl_->IsFlyVisible());

  // Flying: Space and Shift hold ascend and descend; a double Space lands.
  Frames(30);
  // Half a second has passed since the last tap, so this press starts afresh instead of completing
  // another double.
  Key(Key::Space, true);
  Frame();
  Frame();
  EXPECT_TRUE(Is(InputButton::Up, ButtonState::Pressed));
  Key(Key::Space, false);
  Key(Key::Shift, true);
  Frame();
  EXPECT_TRUE(Is(InputButton::Down, ButtonState::Pressed));
  // In flight Shift only descends; the crouch it gives on the ground must stay off.
  EXPECT_TRUE(Is(InputButton::Crouch, ButtonState::Idle));
  Key(Key::Shift, false);
  Frames(5);
  // The pair is made of the Space held above and this Tap, eight frames after that press.
  Tap(Key::Space);
  EXPECT_TRUE(Is(InputButton::Fly, ButtonState::Down));
  EXPECT_TRUE(ctl_->IsJumpVisible());
}

// The Crouch button wears its "on" colour exactly while the player crouches,
// whichever way the crouch came.
TEST_F(KeyboardTest, ShiftHeldCrouchesAndTheCrouchButtonTogglesAndShowsIt) {
  auto* player = engine->CreateGameObject("Player")->AddComponent<voxel::FirstPersonController>();
  const glm::vec4 off = crouch_->color;
  // If both colours were equal, shows() would be true at all times and prove nothing.
  ASSERT_NE(off, tombeck::DualTouchController::kCrouchOnColor);
  auto shows = [&] { return crouch_->color == tombeck::DualTouchController::kCrouchOnColor; };
  Frame();
  Key(Key::Shift, true);
  Frames(10);
  EXPECT_TRUE(player->isCrouched);
  EXPECT_TRUE(shows());
  Key(Key::Shift, false);
  Frames(2);
  EXPECT_FALSE(player->isCrouched);
  EXPECT_EQ(crouch_->color, off);

  // Shift crouches only while held, but the button toggles: the crouch outlasts the lifted finger
  // until a second press.
  Run({D(0, kCrouch), U(0)});
  EXPECT_TRUE(player->isCrouched);
  EXPECT_TRUE(shows());
  Frames(30);
  Run({D(0, kCrouch), U(0)});
  EXPECT_FALSE(player->isCrouched);
  EXPECT_FALSE(shows());
}

TEST_F(KeyboardTest, OpeningAPanelWhileFlyingLandsThePlayer) {
  auto* player = engine->CreateGameObject("Player")->AddComponent<voxel::FirstPersonController>();
  Frame();
  Run({D(0, kJump), U(0), D(0, kJump), U(0)});
  ASSERT_TRUE(player->isFlying);
  ASSERT_TRUE(ctl_->IsFlyVisible());
  ShopOpensOrCloses();
  EXPECT_FALSE(player->isFlying);
  EXPECT_FALSE(ctl_->IsFlyVisible());
  // The same call opens and closes, so this one shuts the shop again before the second flight
  // begins.
  ShopOpensOrCloses();

  Frames(30);
  Run({D(0, kJump), U(0), D(0, kJump), U(0)});
  ASSERT_TRUE(player->isFlying);
  BuildCompleteOpensOrCloses();
  EXPECT_FALSE(player->isFlying);
  EXPECT_FALSE(ctl_->IsFlyVisible());
}

TEST_F(KeyboardTest, NumberKeysAndTheWheelSelectASlot) {
  auto* player = engine->CreateGameObject("Player")->AddComponent<voxel::VoxelPlayer>();
  for (const char* name : {"Dirt", "Stone", "Brick"}) {
    auto item = std::make_shared<voxel::ItemDefinition>();
    item->name = name;
    player->AddInventoryItem(item, 5);
  }
  Frame();
  ASSERT_EQ(player->selectedItemIndex, 0);
  struct Case {
    const char* what;
    engine::Key key;  // Count: the wheel
    float wheel;
    int selected;
  };
  // The cases run in order on one player, each starting from the slot the last one left: 0, 1, 1,
  // 2, 0, 2, 0. With three items the valid indices are 0 to 2, so wheel down from 2 gives 0 and
  // wheel up from 0 gives 2.
  const Case cases[] = {
      {"2", Key::Num2, 0, 1},
      {"9 is past the last slot", Key::Num9, 0, 1},
      {"wheel down", Key::Count, -1, 2},
      {"wheel down wraps", Key::Count, -1, 0},
      {"wheel up wraps", Key::Count, 1, 2},
      {"1", Key::Num1, 0, 0},
  };
  for (const Case& c : cases) {
    if (c.key == Key::Count)
      engine->input().QueueWheel(c.wheel);
    else
      Key(c.key, true);
    Frame();
    EXPECT_EQ(player->selectedItemIndex, c.selected) << c.what;
    if (c.key != Key::Count) Key(c.key, false);
    Frame();
  }
}

TEST_F(KeyboardTest, EscapeClosesThePanelAndTheShopStopsTheOtherKeys) {
  int closes = 0;
  ctl_->keyboard.onEscape = [&] { ++closes; };
  ShopOpensOrCloses();
  Key(Key::Space, true);
  Key(Key::Escape, true);
  Frame();
  EXPECT_EQ(closes, 1);
  EXPECT_TRUE(Is(InputButton::Jump, ButtonState::Idle));
  // Escape is still held here, so the unchanged count shows that it fires once per press, not once
  // per frame.
  Frames(3);
  EXPECT_EQ(closes, 1);
}

}  // namespace
