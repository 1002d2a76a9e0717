#include "game/world/landing_sound.h"

#include "engine/transform.h"
#include "voxel/character_controller.h"
#include "voxel/voxel_world.h"

namespace tombeck {

void LandingSound::FixedUpdate() {
  voxel::VoxelCharacterController* c = body.Get();
  if (!c) return;
  // The landing step stops the fall (velocity 0): the speed it came down at
  // is the one the step before left.
  const bool landed = c->isGrounded && !was_grounded_ && !c->isFlying && !c->isInWater;
  if (landed && last_fall_speed_ >= kMinFallSpeed)
    if (voxel::VoxelWorld* world = c->world()) world->PlaySound(kSound, c->transform()->position());
  was_grounded_ = c->isGrounded || c->isFlying || c->isInWater;
  last_fall_speed_ = -c->velocity.y;
}

}  // namespace tombeck
