/*
 * Each fixed step adds gravity to the velocity, moves the box through MoveBox and stores the
 * resulting position.
 */
#include "voxel/simple_body.h"

#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/box_mover.h"

namespace voxel {

void SimpleBody::FixedUpdate() {
  if (!world) return;
  const float dt = engine::Time::fixedDeltaTime();
  velocity.y += gravity * dt;
  glm::vec3 p = transform()->position();
  const MoveResult r = MoveBox(*world, p, halfSize, velocity * dt);
  // With bounce 0.2, a blocked fall at -10 turns into a rise at 2.
  for (int axis = 0; axis < 3; ++axis)
    if (r.blocked[axis]) velocity[axis] = -velocity[axis] * bounce;
  grounded = r.grounded;
  if (grounded) velocity.x *= 0.8f, velocity.z *= 0.8f;
  transform()->SetPosition(p);
}

}  // namespace voxel
