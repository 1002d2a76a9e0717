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

void InputController::Awake() {
  // Woken with a world that has yet to start: start with it, as the world's
  // other objects would see it started.
  VoxelWorld* w = VoxelWorld::Instance();
  if (!w || w->isStarted()) return;
  w->OnStarted.Add([self = engine::Ref<InputController>(this)] {
    if (InputController* in = self.Get(); in && in->gameObject()->activeInHierarchy()) in->InitializeOnce();
  });
}

void InputController::Start() {
  // Made before the world, or after it started: initialise now that the world is ready.
  if (VoxelWorld* w = VoxelWorld::Instance(); w && w->isInitialized())
    InitializeOnce();
  else
    waiting_for_world_ = true;
}

void InputController::BeginFrameIfNeeded() {
  if (waiting_for_world_)
    if (VoxelWorld* w = VoxelWorld::Instance(); w && w->isStarted()) {
      waiting_for_world_ = false;
      InitializeOnce();
    }
  const long frame = engine::Time::frameCount();
  if (frame == frame_) return;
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
