#pragma once
// The third-person variant: the camera orbits behind the character, the
// joystick moves it relative to the camera's heading, and a clicked point can
// be walked to. Same hooks as the first-person controller for the water check
// and the physics step: OnGroundMovementStep runs on every physics step that
// is not a walk towards a clicked target, after the camera-relative movement
// vector is computed.
#include "voxel/character_controller.h"
#include "voxel/voxel_camera.h"

namespace voxel {

class ThirdPersonController : public VoxelCharacterController {
 public:
  float cameraDistance = 6;
  float cameraHeight = 2.5f;
  float orbitSensitivity = 2;
  float arriveDistance = 0.3f;

  float orbitYaw = 0, orbitPitch = 20;  // degrees
  bool isWalkingToTarget = false;
  glm::vec3 walkTarget{0};

  static ThirdPersonController* Instance();
  VoxelCamera* camera() const { return camera_.Get(); }
  void WalkTo(glm::vec3 target);
  void StopWalking() { isWalkingToTarget = false; }

 protected:
  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  engine::Ref<VoxelCamera> camera_;
};

}  // namespace voxel
