/*
 * Steers a character from an orbiting camera or towards a clicked point. Update turns input into
 * orbit angles and request flags, FixedUpdate turns those and the joystick axes into a movement
 * for StepMovement, and LateUpdate places the camera around the feet. A walk set by WalkTo
 * replaces joystick movement until it arrives, is stopped or the joystick moves. A class-wide slot
 * holds the controller that woke last.
 */
#include "voxel/third_person_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/transform.h"

namespace voxel {
namespace {

// The one the accessor answers with: the running engine's.
struct ThirdPersonFound {
  engine::Ref<ThirdPersonController> controller;
};
engine::Ref<ThirdPersonController>& Slot() { return engine::ClassWide<ThirdPersonFound>().controller; }

}  // namespace

ThirdPersonController* ThirdPersonController::Instance() { return Slot().Get(); }

void ThirdPersonController::Awake() {
  Slot() = this;
  camera_ = gameObject()->GetComponentInChildren<VoxelCamera>(true);
  if (!camera_) {
    auto* go = engine::Engine::Instance().CreateGameObject("Main Camera", transform());
    camera_ = go->AddComponent<VoxelCamera>();
  }
  VoxelCharacterController::Awake();
}

void ThirdPersonController::OnDestroy() {
  // A controller that woke later may have taken the slot; it must keep it.
  if (Slot().Get() == this) Slot().Reset();
  VoxelCharacterController::OnDestroy();
}

void ThirdPersonController::WalkTo(glm::vec3 target) {
  walkTarget = target;
  isWalkingToTarget = true;
}

void ThirdPersonController::Update() {
  InputController* in = input();
  if (in) in->BeginFrameIfNeeded();
  CheckWaterStatus();
  if (!in) return;
  if (in->focused) {
    orbitYaw = std::fmod(orbitYaw + in->mouseX * orbitSensitivity, 360.0f);
    orbitPitch = std::clamp(orbitPitch - in->mouseY * orbitSensitivity, -10.0f, 70.0f);
  }
  // Set here and not cleared, because a frame may pass without a physics step and assigning the
  // button state would lose the press.
  if (in->GetButtonDown(InputButton::Jump)) jumpRequested_ = true;
  if (in->GetButtonDown(InputButton::Fly)) ToggleFly();
  if (in->GetButtonDown(InputButton::Crouch)) isCrouched = !isCrouched;
  flyVertical_ = (in->GetButton(InputButton::Up) ? 1.0f : 0.0f) - (in->GetButton(InputButton::Down) ? 1.0f : 0.0f);
  // Moving the joystick takes over from a walk to a clicked point.
  if (in->horizontalAxis != 0 || in->verticalAxis != 0) isWalkingToTarget = false;
}

void ThirdPersonController::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  float speed = isFlying ? flySpeed : (isInWater ? swimSpeed : (isCrouched ? walkSpeed * 0.75f : walkSpeed));
  if (isWalkingToTarget) {
    // Arrival is judged on the horizontal distance alone, so a target above or below still counts
    // as reached.
    glm::vec3 to = walkTarget - feet();
    to.y = 0;
    const float dist = glm::length(to);
    if (dist <= arriveDistance) {
      isWalkingToTarget = false;
      moveDirection = glm::vec3(0);
    } else {
      moveDirection = to / dist;
      // Caps the step at the remaining distance to prevent overshoot: with 0.4 left and dt 0.02,
      // speed is at most 20.
      speed = std::min(speed, dist / dt);
    }
    StepMovement(moveDirection, speed, dt);
    return;
  }
  InputController* in = input();
  const glm::vec2 axes = in ? glm::vec2(in->horizontalAxis, in->verticalAxis) : glm::vec2(0);
  const float y = glm::radians(orbitYaw);
  const glm::vec3 fwd(std::sin(y), 0, std::cos(y)), right(std::cos(y), 0, -std::sin(y));
  moveDirection = fwd * axes.y + right * axes.x;
  // Diagonal input (1, 1) has length 1.41 and is cut to 1, while a half-tilted stick keeps its
  // 0.5.
  if (glm::length(moveDirection) > 1) moveDirection = glm::normalize(moveDirection);
  OnGroundMovementStep();
  StepMovement(moveDirection, speed, dt);
  // Without movement the last heading stays; atan2(0, 0) would turn the character to yaw 0.
  if (glm::length(moveDirection) > 0)
    transform()->SetEulerAngles({0, glm::degrees(std::atan2(moveDirection.x, moveDirection.z)), 0});
}

void ThirdPersonController::LateUpdate() {
  VoxelCamera* cam = camera_.Get();
  if (!cam) return;
  const glm::quat orbit = engine::EulerDegrees({orbitPitch, orbitYaw, 0});
  const glm::vec3 target = feet() + glm::vec3(0, cameraHeight + waterPivotOffset(), 0);
  cam->transform()->SetPosition(target - orbit * glm::vec3(0, 0, cameraDistance));
  cam->transform()->SetRotation(orbit);
}

}  // namespace voxel
