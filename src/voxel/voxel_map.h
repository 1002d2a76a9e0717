#pragma once
// Chunk storage: the chunks that exist, by chunk coordinate, and lookups of a
// world position's chunk and voxel index across chunk borders and at negative
// coordinates. Creating a chunk here never generates terrain; the world does that.
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "voxel/chunk.h"

namespace voxel {

class VoxelMap {
 public:
  Chunk* GetChunk(ChunkCoord coord) const;
  // The chunk at coord, created empty (not populated) when missing.
  Chunk* GetOrCreateChunk(ChunkCoord coord, bool* created = nullptr);
  void Remove(ChunkCoord coord);
  void Clear() { chunks_.clear(); }
  // The chunk at chunk.coord() + d (each part of d -1, 0 or 1), or null: a
  // chunk's face neighbours are linked (Chunk::faceNeighbour), so this asks
  // the table only for an edge or corner neighbour beyond a missing one.
  const Chunk* Beside(const Chunk& chunk, glm::ivec3 d) const;

  Chunk* ChunkAt(glm::vec3 world) const { return GetChunk(ChunkOf(CellOf(world))); }
  // The chunk and voxel index of the cell holding `world`; false when the chunk
  // does not exist and createIfMissing is false.
  bool GetVoxelIndex(glm::vec3 world, Chunk*& chunk, int& index, bool createIfMissing);
  bool GetVoxelIndex(Cell cell, Chunk*& chunk, int& index, bool createIfMissing);
  // A copy of the voxel of a cell, or nothing when its chunk does not exist.
  std::optional<Voxel> VoxelAt(Cell cell) const;

  std::size_t Count() const { return chunks_.size(); }
  void ForEach(const std::function<void(Chunk&)>& fn) const;
  std::vector<Chunk*> All() const;

 private:
  std::unordered_map<ChunkCoord, std::unique_ptr<Chunk>, IVec3Hash> chunks_;
};

}  // namespace voxel
