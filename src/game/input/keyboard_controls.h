#pragma once
// KeyboardControls: what a desktop player expects, fed into the touch
// controls' own paths so that both behave alike. The mouse needs nothing
// here: the platform layer reports it as finger 0.
//
//   W A S D      the joystick's axes (while no finger drives it)
//   Space        walking: jump (down and up, like the jump button);
//                flying: ascend while held. A second release within 0.4 s
//                switches between walking and flying, as the buttons do.
//   Shift        walking: crouch while held; flying: descend while held
//   wheel, 1-9   select an inventory slot (the wheel wraps around)
//   Escape       onEscape: close the open panel
//
// While the house shop is open only the axes and Escape work, as touches do
// nothing then either.
#include <functional>

namespace tombeck {

class DualTouchController;

class KeyboardControls {
 public:
  // Set by whoever owns the panels (the HUD); empty: Escape does nothing.
  std::function<void()> onEscape;

  void Step(DualTouchController& controls);

 private:
  void SelectSlot();
  bool crouch_held_ = false;
};

}  // namespace tombeck
