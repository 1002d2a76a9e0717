#pragma once
// Moving an axis-aligned box through the voxel grid: the move is taken one
// axis at a time (vertical first) and stops short of the first cell that
// blocks (solid, not water, not a plant, or not made yet). A box already overlapping a block
// is not pushed out; it can still move away from it.
#include <glm/glm.hpp>

#include "voxel/voxel_query.h"

namespace voxel {

struct MoveResult {
  glm::vec3 moved{0};  // the part of the delta that was taken
  bool blocked[3] = {false, false, false};
  bool grounded = false;  // stopped while moving down
  bool hitCeiling = false;
};

// `center` is updated in place; `half` is the box's half size.
MoveResult MoveBox(const VoxelQuery& world, glm::vec3& center, glm::vec3 half, glm::vec3 delta);
// Does the box touch any blocking cell?
bool BoxBlocked(const VoxelQuery& world, glm::vec3 center, glm::vec3 half);

}  // namespace voxel
