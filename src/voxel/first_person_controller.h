#pragma once
// The first-person character controller: look, movement, the crosshair (the
// voxel or item under the aim), hits, pick-up and the build action, driven by
// the input base's axes, look deltas and virtual buttons.
//
// Per frame (Update): the input's frame is brought up to date, the water
// check runs, the view turns (RotateView), then the buttons are handled:
//   fire down      ConsumeFirePress() may take the press (the next hit then
//                  waits 0.5 s); otherwise, and while fire is held, once more
//                  than the player's hit delay has passed since the last hit:
//                  pick up the item under the crosshair, else DoHit(damage)
//   build down     with no item under the crosshair: DoBuild(camera position,
//                  camera forward, zero, -1)
//   jump, fly, crouch, up, down   movement
// A camera posed away from the eye (under a pivot a game moves, such as a
// view from above and behind) is brought forward along the line from the eye
// so that it never sits in or behind a block (leaves included).
// LateUpdate casts the aim ray (GetAimRay) for the crosshair, then runs
// OnFrameUpdate(). FixedUpdate moves the body: flying, swimming, or the
// ground branch (GetInput gives the speed; OnGroundMovementStep runs after
// the movement vector, the bob and the footsteps, before the body moves).
//
// Hooks a game may override to gate this behaviour: GetInput, RotateView,
// IsLookFrozen, GetAimRay, CheckWaterStatus, IsWaterAllowed,
// OnGroundMovementStep, ConsumeFirePress, DoHit, OnVoxelHit, DoBuild,
// OnWorldBound, OnFrameUpdate.
#include "voxel/character_controller.h"
#include "voxel/item_object.h"
#include "voxel/raycast.h"
#include "voxel/voxel_camera.h"

namespace voxel {

class FirstPersonController : public VoxelCharacterController {
 public:
  // Scene settings.
  float lookSensitivity = 2;  // degrees per unit of look delta
  float minPitch = -85, maxPitch = 85;
  float eyeHeight = 1.6f;  // above the feet, standing
  // Over a quarter cell above a one-cell step: at 1 the step's top face was
  // edge-on at eye level and its side filled the lower half of the view.
  float crouchEyeHeight = 1.3f;
  float crosshairMaxDistance = 30;
  float hitRange = 8;
  float throwSpeed = 15;
  float bobAmount = 0.04f;
  float stepInterval = 2.2f;  // metres per footstep

  // State.
  float yaw = 0, pitch = 0;  // degrees
  bool freeMode = false;     // free cursor: aim follows the pointer
  float switchingLapse = 0;  // seconds left of a camera switch
  bool crosshairOnBlock = false;
  VoxelHitInfo crosshairHitInfo;
  engine::Ref<ItemObject> crosshairOnItem;
  float lastHitButtonPressed = -1000;  // game time of the last hit
  float nextHitAllowed = -1000;        // a consumed fire press delays the next hit

  static FirstPersonController* Instance();

  VoxelCamera* camera() const { return camera_.Get(); }
  glm::vec3 cameraPosition() const;
  glm::vec3 cameraForward() const;
  bool isSwitching() const { return switchingLapse > 0; }
  void StartCameraSwitch(float seconds) { switchingLapse = seconds; }
  void SetFreeMode(bool on) { freeMode = on; }
  void LookAt(glm::vec3 point);  // turns the view towards a world point

  // Hooks.
  virtual float GetInput();
  virtual void RotateView();
  virtual bool IsLookFrozen() const { return false; }
  // The pitch the camera is posed with (the player's own, unless a game mode
  // poses the view itself).
  virtual float ViewPitch() const { return pitch; }
  virtual Ray GetAimRay() const;
  virtual bool ConsumeFirePress() { return false; }
  // How far a hit's ray is cast, and whether the voxel it met is within
  // reach: hitRange for every voxel unless a game lets some be struck from
  // farther.
  virtual float HitReach() const { return hitRange; }
  virtual bool IsWithinHitReach(const VoxelHitInfo& hit) const { return hit.distance <= hitRange; }
  virtual void DoHit(int damage);
  virtual void OnVoxelHit(const VoxelHitInfo& /*hit*/) {}
  virtual void DoBuild(glm::vec3 camPos, glm::vec3 forward, glm::vec3 hintedPlacePos, int modelItems);
  virtual void OnFrameUpdate() {}

  // Building blocks for overrides.
  // Records the hit time, aims, plays the held item's sound and casts the
  // damaging ray; true when it hit a voxel within reach (filled in `hit`).
  bool HitWithDamage(int damage, VoxelHitInfo& hit);
  void UpdateCameraSwitch(float dt);
  void ApplyLookRotation();
  void UpdateCrosshair();
  bool PickUp(ItemObject* item);
  float lastMoveSpeed() const { return last_speed_; }

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;
  void FixedUpdate() override;
  void OnDestroy() override;

  void HandleButtons();
  void ApplyCameraPose();
  // How far from a block's face a camera pulled in front of it stays.
  static constexpr float kCameraClearance = 0.3f;
  void KeepCameraOutOfBlocks(VoxelCamera& camera, glm::vec3 eye);

 private:
  engine::Ref<VoxelCamera> camera_;
  glm::vec2 axes_{0};
  float last_speed_ = 0;
  float bob_ = 0;
  float last_step_ = 0;
};

}  // namespace voxel
