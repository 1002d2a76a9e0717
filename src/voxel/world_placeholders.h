#pragma once
// WorldPlaceholders: the placeholder objects of the world's voxels, found by
// cell (VoxelPlaceholder): a voxel being worn down carries one, with its
// damage shown on a dark cube until it heals or breaks, and a voxel turned
// loose becomes one that falls as a block of its own and settles back into
// a cell. Writes go through the world's own operations, so a loose block or
// a broken one refreshes and sounds as any edit does.
#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "voxel/chunk.h"
#include "voxel/mesh.h"
#include "voxel/raycast.h"
#include "voxel/voxel_definition.h"

namespace voxel {

class VoxelPlaceholder;
class VoxelWorld;

// A one-cell mesh of the voxel, fully lit: damage indicators, loose blocks
// and thrown items are drawn with it.
std::shared_ptr<const ChunkMesh> CubeMesh(const Voxel& v, const VoxelDefinition* type);

class WorldPlaceholders {
 public:
  explicit WorldPlaceholders(VoxelWorld& world) : world_(world) {}

  VoxelPlaceholder* Get(Chunk* chunk, int voxelIndex, bool createIfNotExists);
  // Destroys the cell's placeholder unless it is a loose block (which no
  // longer stands in the cell).
  void Remove(Chunk* chunk, int voxelIndex);
  int Damage(const VoxelHitInfo& hit, int damage, bool playSound);
  VoxelPlaceholder* MakeDynamic(glm::vec3 position);
  bool CancelDynamic(VoxelPlaceholder* placeholder);

 private:
  static std::uint64_t Key(const Chunk* chunk, int voxelIndex);

  VoxelWorld& world_;
  std::unordered_map<std::uint64_t, engine::Ref<VoxelPlaceholder>> placeholders_;
};

}  // namespace voxel
