#pragma once
// The input base: the input state the character controllers read, and the
// per-frame order that fills it. Each frame the base first resets every
// virtual button to idle, then runs the concrete controller's step
// (UpdateInputState), which sets axes, look deltas and button presses; the
// character controllers read the state after that. "Down" and "Up" therefore
// last exactly one frame, "Pressed" means held in this frame. Look deltas are
// not cleared: they keep their value until a controller writes them.
//
// The frame's clear-and-step runs once, from whichever comes first: the
// input's own Update or a character controller asking for this frame's state.
//
// The base initialises its controller (Initialize) once the voxel world has
// finished initialising: an input woken after the world, with it, starts when
// the world starts (VoxelWorld::OnStarted), before the Start of the objects
// made between them; one made before the world or after it started starts
// in its own Start; one that started with no world yet starts in its first
// frame step after a world has started.
#include <array>
#include <glm/glm.hpp>

#include "engine/component.h"

namespace voxel {

enum class InputButton { Fire, Build, Jump, Fly, Up, Down, Crouch, Inventory, Run, Cancel, Count };

enum class ButtonState { Idle, Down, Up, Pressed };

struct VirtualButton {
  ButtonState pressState = ButtonState::Idle;
  float pressStartTime = 0;
  float pressEndTime = -1000;  // not cleared each frame: double taps compare with it
};

class InputController : public engine::Component {
 public:
  float horizontalAxis = 0;  // -1..1
  float verticalAxis = 0;    // -1..1
  float mouseX = 0;          // look deltas
  float mouseY = 0;
  glm::vec3 screenPos{0};  // last pointer position not over the interface, z = 0
  bool focused = true;
  bool enabledInput = true;

  // Called once the world is initialised (see above).
  virtual bool Initialize() { return true; }
  bool InitializeOnce();
  bool isInitialized() const { return initialized_; }

  // Clears the buttons and runs the step, once per frame.
  void BeginFrameIfNeeded();

  VirtualButton& button(InputButton b) { return buttons_[static_cast<int>(b)]; }
  const VirtualButton& button(InputButton b) const { return buttons_[static_cast<int>(b)]; }
  bool GetButtonDown(InputButton b) const { return button(b).pressState == ButtonState::Down; }
  bool GetButtonUp(InputButton b) const { return button(b).pressState == ButtonState::Up; }
  // Down this frame or held.
  bool GetButton(InputButton b) const {
    auto s = button(b).pressState;
    return s == ButtonState::Down || s == ButtonState::Pressed;
  }
  void PressDown(InputButton b);
  void PressUp(InputButton b);
  void Press(InputButton b) { button(b).pressState = ButtonState::Pressed; }
  void ClearButton(InputButton b) { button(b).pressState = ButtonState::Idle; }
  void ClearAllButtons();

  // The first input base in the scene, or nullptr.
  static InputController* Instance();

 protected:
  // The concrete controller's per-frame step.
  virtual void UpdateInputState() {}
  void Update() override { BeginFrameIfNeeded(); }
  // A controller that overrides Awake or Start calls these.
  void Awake() override;
  void Start() override;

 private:
  std::array<VirtualButton, static_cast<int>(InputButton::Count)> buttons_{};
  long frame_ = -1;
  bool initialized_ = false;
  bool waiting_for_world_ = false;  // started before any world did
};

}  // namespace voxel
