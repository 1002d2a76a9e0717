/*
 * Sweeps a box through the grid and cuts each axis's move short at the first layer of cells that
 * blocks. Cell i covers i - 0.5 to i + 0.5. MoveBox hands the axes in turn to MoveAxis, which asks
 * LayerBlocks about the layers the leading face would enter; Span supplies the cell ranges there
 * and in BoxBlocked.
 */
#include "voxel/box_mover.h"

#include <cmath>

namespace voxel {
namespace {

constexpr float kSkin = 1e-3f;
constexpr float kEps = 1e-5f;

// Cells a box side spanning [lo, hi] overlaps on one axis.
void Span(float lo, float hi, int& first, int& last) {
  // kEps drops cells the side merely touches: -0.3 to 0.3 gives cell 0 alone, 0.5 to 1.1 gives
  // cell 1 alone.
  first = static_cast<int>(std::floor(lo - 0.5f + kEps)) + 1;
  last = static_cast<int>(std::ceil(hi + 0.5f - kEps)) - 1;
}

bool LayerBlocks(const VoxelQuery& world, int axis, int i, glm::vec3 center, glm::vec3 half) {
  const int u = (axis + 1) % 3, v = (axis + 2) % 3;
  int u0, u1, v0, v1;
  Span(center[u] - half[u], center[u] + half[u], u0, u1);
  Span(center[v] - half[v], center[v] + half[v], v0, v1);
  for (int a = u0; a <= u1; ++a)
    for (int b = v0; b <= v1; ++b) {
      Cell c;
      c[axis] = i;
      c[u] = a;
      c[v] = b;
      if (world.BlocksBody(c)) return true;
    }
  return false;
}

float MoveAxis(const VoxelQuery& world, int axis, glm::vec3 center, glm::vec3 half, float d, bool& blocked) {
  blocked = false;
  if (d > 0) {
    const float lead = center[axis] + half[axis];
    // Starts past the cell holding the face, so a block already overlapped there is not tested.
    // With lead 0.3 and d 1 only layer 1 is tested; if it blocks, the move is 0.199.
    const int first = static_cast<int>(std::ceil(lead + 0.5f - kEps));
    const int last = static_cast<int>(std::ceil(lead + d + 0.5f)) - 1;
    for (int i = first; i <= last; ++i)
      if (LayerBlocks(world, axis, i, center, half)) {
        blocked = true;
        // A face already within the skin gives a negative gap; the clamp keeps the box from moving
        // backwards.
        return std::max(0.0f, (static_cast<float>(i) - 0.5f - kSkin) - lead);
      }
  } else if (d < 0) {
    const float trail = center[axis] - half[axis];
    const int first = static_cast<int>(std::floor(trail - 0.5f + kEps));
    const int last = static_cast<int>(std::floor(trail + d - 0.5f)) + 1;
    for (int i = first; i >= last; --i)
      if (LayerBlocks(world, axis, i, center, half)) {
        blocked = true;
        return std::min(0.0f, (static_cast<float>(i) + 0.5f + kSkin) - trail);
      }
  }
  return d;
}

}  // namespace

MoveResult MoveBox(const VoxelQuery& world, glm::vec3& center, glm::vec3 half, glm::vec3 delta) {
  MoveResult r;
  for (int axis : {1, 0, 2}) {
    const float d = MoveAxis(world, axis, center, half, delta[axis], r.blocked[axis]);
    // The next axis must start from the moved centre, or a diagonal move could enter a corner cell
    // that neither axis tested.
    center[axis] += d;
    r.moved[axis] = d;
  }
  r.grounded = r.blocked[1] && delta.y < 0;
  r.hitCeiling = r.blocked[1] && delta.y > 0;
  return r;
}

bool BoxBlocked(const VoxelQuery& world, glm::vec3 center, glm::vec3 half) {
  int x0, x1, y0, y1, z0, z1;
  Span(center.x - half.x, center.x + half.x, x0, x1);
  Span(center.y - half.y, center.y + half.y, y0, y1);
  Span(center.z - half.z, center.z + half.z, z0, z1);
  for (int y = y0; y <= y1; ++y)
    for (int z = z0; z <= z1; ++z)
      for (int x = x0; x <= x1; ++x)
        if (world.BlocksBody({x, y, z})) return true;
  return false;
}

}  // namespace voxel
