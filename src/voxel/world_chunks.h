#pragma once
// WorldChunks: the world's chunks found and made by position. A chunk made
// here is empty, or gets its terrain at once; a chunk's terrain comes once,
// and the rendered chunks beside a new one are asked to refresh their
// border faces (they showed them while it did not exist).
#include <memory>

#include <glm/glm.hpp>

#include "voxel/chunk_refresh_scheduler.h"
#include "voxel/terrain_generator.h"
#include "voxel/voxel_map.h"

namespace voxel {

class WorldChunks {
 public:
  WorldChunks(VoxelMap& map, ChunkRefreshScheduler& refresh) : map_(map), refresh_(refresh) {}

  void SetTerrain(std::unique_ptr<TerrainGenerator> terrain) { terrain_ = std::move(terrain); }
  const TerrainGenerator* terrain() const { return terrain_.get(); }

  // The chunk holding `position`, made and its terrain generated when missing.
  Chunk* GetOrGenerateChunk(glm::vec3 position);
  // The chunk holding `position`, made empty (without terrain) when missing.
  Chunk* GetOrCreateEmptyChunk(glm::vec3 position);
  // Chunk and voxel index of `position`; a chunk made here gets its terrain.
  bool GetVoxelIndex(glm::vec3 position, Chunk*& chunk, int& voxelIndex, bool createChunkIfNotExists);
  // Generates the chunk's terrain when it has none yet.
  void EnsurePopulated(Chunk& chunk);
  bool IsLoaded(Cell cell) const;
  // Height of the terrain's top solid cell in a column (before any change).
  int TerrainHeight(int x, int z) const { return terrain_ ? terrain_->SurfaceHeight(x, z) : 0; }

 private:
  VoxelMap& map_;
  ChunkRefreshScheduler& refresh_;
  std::unique_ptr<TerrainGenerator> terrain_;
};

}  // namespace voxel
