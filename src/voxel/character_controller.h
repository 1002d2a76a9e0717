#pragma once
// What the first- and third-person controllers share: a box-shaped body that
// walks, runs, crouches, jumps, flies and swims under gravity, colliding with
// the voxels of a world seen through VoxelQuery (the voxel world, or a test's
// fake), and the water check.
//
// The transform's position is the character's feet. Hooks for a game that
// changes the controller's behaviour (its build mode) are virtual:
//   CheckWaterStatus / IsWaterAllowed  the in-water flag each frame
//   OnGroundMovementStep               each physics step of ground movement,
//                                      after the movement vector is known and
//                                      before the body moves
//   OnWorldBound                       once the controller has its world
#include <glm/glm.hpp>

#include "engine/component.h"
#include "voxel/box_mover.h"
#include "voxel/input_controller.h"
#include "voxel/voxel_query.h"
#include "voxel/voxel_world.h"

namespace voxel {

class VoxelCharacterController : public engine::Component, public VoxelBody {
 public:
  // Scene settings.
  float walkSpeed = 5;
  float runSpeed = 9;
  float flySpeed = 10;
  float swimSpeed = 3.5f;
  float jumpSpeed = 8;
  float gravity = -20;
  float characterHeight = 1.8f;
  // Crouched, the body stays taller than a one-cell step, with room for the
  // eye above it (FirstPersonController::crouchEyeHeight).
  float crouchHeight = 1.5f;
  float radius = 0.3f;
  std::string splashSound = "splash";
  std::string footstepSound = "footstep";
  std::string jumpSound = "jump";
  std::string cancelSound = "cancel";
  engine::Ref<engine::GameObject> underwaterPanel;  // shown while under water

  // State.
  bool isFlying = false;
  bool isCrouched = false;
  bool isGrounded = false;
  bool isInWater = false;  // what the water check concluded
  bool isSwimming = false;
  bool isUnderwater = false;
  glm::vec3 velocity{0};
  glm::vec3 moveDirection{0};  // this step's horizontal movement, world space, unit or zero
  float stepCycle = 0;         // footstep and camera-bob phase

  // The world it collides with: the scene's voxel world unless set.
  void SetWorld(VoxelWorld* world);
  void SetWorldQuery(const VoxelQuery* query) { query_ = query; }
  VoxelWorld* world() const { return world_.Get(); }
  const VoxelQuery* worldQuery() const;
  InputController* input() const;
  void SetInput(InputController* input) { input_ = input; }

  float height() const { return isCrouched && !isFlying && !isInWater ? crouchHeight : characterHeight; }
  glm::vec3 feet() const;
  glm::vec3 BodyCenter() const { return feet() + glm::vec3(0, height() * 0.5f, 0); }
  glm::vec3 BodyHalf() const { return glm::vec3(radius, height() * 0.5f, radius); }
  bool OverlapsBox(glm::vec3 min, glm::vec3 max) const override;

  // Places the feet, ignoring collisions; MoveBy moves by a delta the same way.
  void Teleport(glm::vec3 feetPosition);
  void MoveBy(glm::vec3 delta);
  // Moves the body through the world; updates isGrounded when moving down.
  MoveResult MoveBody(glm::vec3 delta);
  void ToggleFly() { SetFlying(!isFlying); }
  void SetFlying(bool flying);
  void PlaySound(const std::string& name);

  struct WaterStatus {
    bool swimming = false;
    bool underWater = false;
  };
  WaterStatus DetectWater() const;

  virtual void CheckWaterStatus();
  virtual bool IsWaterAllowed() const { return true; }
  float waterPivotOffset() const { return isInWater ? -0.6f : 0.0f; }

 protected:
  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  virtual void OnWorldBound() {}
  virtual void OnGroundMovementStep() {}
  // Enters or leaves the water: the splash on entering, the overlay.
  void ApplyWaterState(bool inWater);
  // One physics step of movement along `horizontal` (world, unit or zero) at
  // `speed`, with gravity, jumping, flying and swimming.
  void StepMovement(glm::vec3 horizontal, float speed, float dt);
  void BindWorld();

  bool jumpRequested_ = false;
  float flyVertical_ = 0;  // -1, 0, 1 while flying or swimming

 private:
  engine::Ref<VoxelWorld> world_;
  const VoxelQuery* query_ = nullptr;
  engine::Ref<InputController> input_;
  bool bound_ = false;
};

}  // namespace voxel
