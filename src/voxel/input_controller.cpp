/*
 * Keeps the virtual buttons current, at most one clear-and-step per frame number, and runs
 * initialisation until it has succeeded once, whether the world or Start asks.
 */
#include "voxel/input_controller.h"

#include "engine/engine.h"
#include "voxel/voxel_world.h"

namespace voxel {

bool InputController::InitializeOnce() {
  if (initialized_) return true;
  // A failed Initialize leaves the flag false, so a later call tries again.
  initialized_ = Initialize();
  return initialized_;
}

void InputController::Start() {
  // Made after the world started: initialise now that the world is ready.
  if (VoxelWorld* w = VoxelWorld::Instance(); w && w->isInitialized()) InitializeOnce();
}

void InputController::BeginFrameIfNeeded() {
  const long frame = engine::Time::frameCount();
  if (frame == frame_) return;
  // Stored before the step, so a step that asks for this frame's state returns at once instead of
  // recursing.
  frame_ = frame;
  ClearAllButtons();
  if (enabledInput) UpdateInputState();
}

void InputController::ClearAllButtons() {
  for (auto& b : buttons_) b.pressState = ButtonState::Idle;
}

void InputController::PressDown(InputButton b) {
  auto& btn = button(b);
  btn.pressState = ButtonState::Down;
  btn.pressStartTime = engine::Time::time();
}

void InputController::PressUp(InputButton b) { button(b).pressState = ButtonState::Up; }

InputController* InputController::Instance() { return engine::FindObjectOfType<InputController>(); }

}  // namespace voxel
