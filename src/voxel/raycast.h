#pragma once
// Rays through the voxel grid (cell by cell, Amanatides-Woo traversal).
#include <glm/glm.hpp>

#include "voxel/chunk.h"
#include "voxel/voxel_query.h"

namespace voxel {

struct VoxelHitInfo {
  glm::vec3 point{0};        // where the ray enters the voxel
  glm::vec3 voxelCenter{0};  // centre of the hit cell
  glm::vec3 normal{0};       // the face the ray entered through
  Cell cell{0};
  float distance = 0;
  const VoxelDefinition* type = nullptr;
  // Filled by the world's raycast; empty for a bare query.
  Chunk* chunk = nullptr;
  int voxelIndex = -1;
  Voxel voxel;
};

enum class RayFilter : std::uint8_t {
  Solid = 0,  // every solid voxel, water and plants included
  IgnoreWater = 1 << 0,
  IgnorePlants = 1 << 1,
};
constexpr RayFilter operator|(RayFilter a, RayFilter b) {
  return static_cast<RayFilter>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}

// First voxel the ray meets within maxDistance. A ray that starts inside a solid
// voxel hits it at distance 0, its normal facing back along the ray's main axis.
bool RayCast(const VoxelQuery& world, glm::vec3 origin, glm::vec3 direction, float maxDistance, VoxelHitInfo& hit,
             RayFilter filter = RayFilter::Solid);

}  // namespace voxel
