/*
 * Walks a ray through unit cells centred on whole coordinates, one face crossing at a time, and
 * reports the first sampled cell that Accept lets through. The starting cell is tested first, at
 * distance 0; the loop then crosses whichever boundary is nearest until the distance runs out.
 * Both kinds of hit are written by finish, so a miss leaves hit untouched.
 */
#include "voxel/raycast.h"

#include <cmath>
#include <limits>

namespace voxel {
namespace {

bool Accept(const VoxelSample& s, RayFilter filter) {
  if (!s.IsSolid()) return false;
  const auto bits = static_cast<std::uint8_t>(filter);
  if ((bits & static_cast<std::uint8_t>(RayFilter::IgnoreWater)) && s.IsWater()) return false;
  if ((bits & static_cast<std::uint8_t>(RayFilter::IgnorePlants)) && s.type && s.type->renderType == RenderKind::Cutout)
    return false;
  return true;
}

}  // namespace

bool RayCast(const VoxelQuery& world, glm::vec3 origin, glm::vec3 direction, float maxDistance, VoxelHitInfo& hit,
             RayFilter filter) {
  const float len = glm::length(direction);
  // The negated comparisons also turn away NaN, which would slip past a plain len <= 0 test.
  if (!(len > 0) || !std::isfinite(len) || !(maxDistance >= 0)) return false;
  const glm::vec3 d = direction / len;
  // Cell boundaries lie at half-integers; shifting by 0.5 puts them on integers.
  const glm::vec3 g = origin + 0.5f;
  Cell cell(static_cast<int>(std::floor(g.x)), static_cast<int>(std::floor(g.y)), static_cast<int>(std::floor(g.z)));
  glm::ivec3 step;
  glm::vec3 tMax, tDelta;
  constexpr float kInf = std::numeric_limits<float>::infinity();
  // tMax is the distance along the ray to an axis's next boundary, tDelta the distance between two
  // of them: g.x 2.25 with d.x 0.5 gives 1.5 and 2. An axis the ray does not move along gets
  // infinity, so a finite one is nearer.
  for (int i = 0; i < 3; ++i) {
    if (d[i] > 0) {
      step[i] = 1;
      tDelta[i] = 1 / d[i];
      tMax[i] = (static_cast<float>(cell[i]) + 1 - g[i]) / d[i];
    } else if (d[i] < 0) {
      step[i] = -1;
      tDelta[i] = -1 / d[i];
      tMax[i] = (g[i] - static_cast<float>(cell[i])) / -d[i];
    } else {
      step[i] = 0;
      tDelta[i] = kInf;
      tMax[i] = kInf;
    }
  }
  auto finish = [&](const VoxelSample& s, float t, glm::vec3 normal) {
    hit.cell = cell;
    hit.voxelCenter = glm::vec3(cell);
    hit.distance = t;
    hit.point = origin + d * t;
    hit.normal = normal;
    hit.type = s.type;
    return true;
  };
  if (VoxelSample s = world.Sample(cell); Accept(s, filter)) {
    int major = 0;
    for (int i = 1; i < 3; ++i)
      if (std::abs(d[i]) > std::abs(d[major])) major = i;
    glm::vec3 n(0);
    n[major] = -static_cast<float>(step[major]);
    return finish(s, 0, n);
  }
  // A generous bound on the cells a ray of this length can cross.
  const int maxSteps = static_cast<int>(maxDistance * 3) + 3;
  for (int n = 0; n < maxSteps; ++n) {
    // On a tie the later axis is crossed first, so a ray through an edge still visits a cell
    // beside it instead of slipping past diagonally.
    int axis = tMax.x < tMax.y ? (tMax.x < tMax.z ? 0 : 2) : (tMax.y < tMax.z ? 1 : 2);
    const float t = tMax[axis];
    if (t > maxDistance) return false;
    cell[axis] += step[axis];
    tMax[axis] += tDelta[axis];
    if (VoxelSample s = world.Sample(cell); Accept(s, filter)) {
      glm::vec3 normal(0);
      normal[axis] = -static_cast<float>(step[axis]);
      return finish(s, t, normal);
    }
  }
  return false;
}

}  // namespace voxel
