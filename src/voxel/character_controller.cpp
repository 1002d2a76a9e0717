/*
 * Moves a box body through the world step by step and keeps its ground, water and world-binding
 * state. StepMovement turns jumpRequested_ and flyVertical_ into a velocity, MoveBody resolves it
 * against the voxels, and the result feeds back into isGrounded and velocity. CheckWaterStatus
 * sets isInWater, which helps pick StepMovement's branch and, through height(), the size of the
 * body.
 */
#include "voxel/character_controller.h"

#include <cmath>

#include "engine/engine.h"
#include "engine/transform.h"

namespace voxel {

void VoxelCharacterController::Awake() { BindWorld(); }
void VoxelCharacterController::Start() { BindWorld(); }

void VoxelCharacterController::OnDestroy() {
  if (VoxelWorld* w = world_.Get()) {
    w->UnregisterBody(this);
    // The anchor may have passed to another transform since, and then it stays.
    if (w->anchor() == transform()) w->SetAnchor(nullptr);
  }
}

void VoxelCharacterController::BindWorld() {
  // Awake and Start both come here, and the flag keeps the second call from registering the body
  // again; SetWorld clears it to bind anew.
  if (bound_) return;
  if (!world_) world_ = engine::FindObjectOfType<VoxelWorld>();
  if (!world_ && !query_) return;  // no world yet; Start tries again
  bound_ = true;
  if (VoxelWorld* w = world_.Get()) {
    w->Init();
    w->RegisterBody(this);
    w->SetAnchor(transform());
  }
  OnWorldBound();
}

void VoxelCharacterController::SetWorld(VoxelWorld* world) {
  if (VoxelWorld* old = world_.Get()) old->UnregisterBody(this);
  world_ = world;
  bound_ = false;
  BindWorld();
}

const VoxelQuery* VoxelCharacterController::worldQuery() const {
  if (query_) return query_;
  return world_.Get();
}

InputController* VoxelCharacterController::input() const {
  if (InputController* i = input_.Get()) return i;
  return InputController::Instance();
}

glm::vec3 VoxelCharacterController::feet() const { return transform()->position(); }

bool VoxelCharacterController::OverlapsBox(glm::vec3 lo, glm::vec3 hi) const {
  const glm::vec3 c = BodyCenter(), h = BodyHalf();
  // Touching faces do not overlap: feet at y 0.5 are clear of a block whose top is at 0.5.
  for (int i = 0; i < 3; ++i)
    if (c[i] + h[i] <= lo[i] || c[i] - h[i] >= hi[i]) return false;
  return true;
}

void VoxelCharacterController::Teleport(glm::vec3 feetPosition) {
  transform()->SetPosition(feetPosition);
  velocity = glm::vec3(0);
}

void VoxelCharacterController::MoveBy(glm::vec3 delta) { transform()->SetPosition(transform()->position() + delta); }

MoveResult VoxelCharacterController::MoveBody(glm::vec3 delta) {
  const VoxelQuery* q = worldQuery();
  if (!q) {
    MoveBy(delta);
    return {};
  }
  glm::vec3 c = BodyCenter();
  const MoveResult r = MoveBox(*q, c, BodyHalf(), delta);
  transform()->SetPosition(c - glm::vec3(0, height() * 0.5f, 0));
  // Level and upward moves leave isGrounded as it was, which is why a jump has to clear it itself.
  if (delta.y < 0) isGrounded = r.grounded;
  return r;
}

void VoxelCharacterController::SetFlying(bool flying) {
  isFlying = flying;
  if (flying) velocity.y = 0;
}

void VoxelCharacterController::PlaySound(const std::string& name) {
  if (VoxelWorld* w = world_.Get()) w->PlaySound(name, feet());
}

VoxelCharacterController::WaterStatus VoxelCharacterController::DetectWater() const {
  WaterStatus s;
  const VoxelQuery* q = worldQuery();
  if (!q) return s;
  const glm::vec3 f = feet();
  s.swimming = q->IsWater(CellOf(f + glm::vec3(0, 0.4f, 0)));
  s.underWater = q->IsWater(CellOf(f + glm::vec3(0, height() - 0.2f, 0)));
  return s;
}

void VoxelCharacterController::CheckWaterStatus() {
  const WaterStatus s = DetectWater();
  isSwimming = s.swimming;
  // Must be set before ApplyWaterState, which reads it to decide whether the panel shows.
  isUnderwater = s.underWater;
  ApplyWaterState((s.swimming || s.underWater) && IsWaterAllowed());
}

void VoxelCharacterController::ApplyWaterState(bool inWater) {
  if (inWater && !isInWater) PlaySound(splashSound);
  isInWater = inWater;
  if (auto* panel = underwaterPanel.Get()) {
    const bool show = inWater && isUnderwater;
    if (panel->activeSelf() != show) panel->SetActive(show);
  }
}

void VoxelCharacterController::StepMovement(glm::vec3 horizontal, float speed, float dt) {
  const VoxelQuery* q = worldQuery();
  // Holds the body still until the chunk at its centre is loaded, with no fall speed building up;
  // a pending jump request survives the wait.
  if (q && !q->IsLoaded(CellOf(BodyCenter()))) {
    velocity = glm::vec3(0);
    return;
  }
  glm::vec3 move = horizontal * speed;
  if (isFlying) {
    velocity = glm::vec3(0, flyVertical_ * flySpeed, 0);
    jumpRequested_ = false;
  } else if (isInWater) {
    velocity.y += gravity * 0.15f * dt;
    // A jump request wins over flyVertical_, so it swims up even while down is held.
    if (flyVertical_ != 0 || jumpRequested_) velocity.y = (jumpRequested_ ? 1.0f : flyVertical_) * swimSpeed;
    velocity.y = std::max(velocity.y, -swimSpeed);
    jumpRequested_ = false;
  } else {
    if (jumpRequested_ && isGrounded) {
      velocity.y = jumpSpeed;
      isGrounded = false;
      PlaySound(jumpSound);
    }
    jumpRequested_ = false;
    // Gravity also acts while standing: the small downward move is what makes MoveBox report the
    // ground again. With gravity -20 and a dt of 0.02 it is 0.008, more than the 0.001 skin gap.
    velocity.y += gravity * dt;
  }
  const MoveResult r = MoveBody(glm::vec3(move.x, velocity.y, move.z) * dt);
  if (r.blocked[1]) velocity.y = 0;
}

}  // namespace voxel
