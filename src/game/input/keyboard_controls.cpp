/*
 * Polls the keyboard and mouse wheel and turns them into joystick axes, button presses and
 * inventory selections. Step pushes the axes and handles Escape first, since both must work while
 * the shop is open, then returns early if it is. After that it handles Space and Shift according
 * to which control is visible, fly or jump, and ends with SelectSlot.
 */
#include "game/input/keyboard_controls.h"

#include "engine/engine.h"
#include "engine/input.h"
#include "game/input/dual_touch_controller.h"
#include "game/input/on_screen_joystick.h"
#include "voxel/voxel_player.h"

namespace tombeck {
namespace {

using engine::Input;
using engine::Key;
using voxel::InputButton;

constexpr Key kSlotKeys[] = {Key::Num1, Key::Num2, Key::Num3, Key::Num4, Key::Num5,
                             Key::Num6, Key::Num7, Key::Num8, Key::Num9};

// Opposite keys held together cancel out to 0.
float AxisOf(Key plus, Key minus) { return (Input::GetKey(plus) ? 1.0f : 0.0f) - (Input::GetKey(minus) ? 1.0f : 0.0f); }

}  // namespace

void KeyboardControls::Step(DualTouchController& controls) {
  if (OnScreenJoystick* stick = controls.joystick_.Get())
    stick->SetKeyAxes({AxisOf(Key::D, Key::A), AxisOf(Key::W, Key::S)});
  if (Input::GetKeyDown(Key::Escape) && onEscape) onEscape();
  if (controls.isShowGeneralShop) return;

  const float now = engine::Time::time();
  if (controls.IsFlyVisible()) {
    if (Input::GetKey(Key::Space)) controls.Press(InputButton::Up);
    if (Input::GetKey(Key::Shift)) controls.Press(InputButton::Down);
    // The release goes through the controller's own method, so key and on-screen button share one
    // double-release timer.
    if (Input::GetKeyUp(Key::Space)) controls.ReleaseFly(now);
  } else if (controls.IsJumpVisible()) {
    if (Input::GetKeyDown(Key::Space)) controls.PressDown(InputButton::Jump);
    if (Input::GetKeyUp(Key::Space)) controls.ReleaseJump(now);
  }
  // The controller toggles crouching on each down press: one on the key's
  // press and one on its release make a hold.
  if (Input::GetKeyDown(Key::Shift) && !controls.IsFlyVisible()) {
    controls.PressDown(InputButton::Crouch);
    // Remembers that this press toggled crouching, so only its own release toggles back. A Shift
    // pressed while flying leaves the flag clear, and letting go of it after landing does not
    // crouch the player.
    crouch_held_ = true;
  } else if (Input::GetKeyUp(Key::Shift) && crouch_held_) {
    controls.PressDown(InputButton::Crouch);
    crouch_held_ = false;
  }
  SelectSlot();
}

void KeyboardControls::SelectSlot() {
  voxel::VoxelPlayer* player = voxel::VoxelPlayer::Instance();
  // An empty inventory must stop here, because count is the divisor in the wrap below.
  if (!player || player->items.empty()) return;
  const int count = static_cast<int>(player->items.size());
  for (int i = 0; i < 9; ++i)
    if (Input::GetKeyDown(kSlotKeys[i]) && i < count) player->SelectItem(i);
  const float wheel = Input::mouseWheel();
  if (wheel == 0) return;
  // Wheel up goes back a slot, down goes on, as in most block games.
  const int step = wheel > 0 ? -1 : 1;
  const int from = player->HasValidSelection() ? player->selectedItemIndex : 0;
  // Adding count before the second modulo keeps the index non-negative. With 5 slots, wheel up
  // from slot 0 gives -1, then 4; wheel down from 4 gives 5, then 0.
  player->SelectItem(((from + step) % count + count) % count);
}

}  // namespace tombeck
