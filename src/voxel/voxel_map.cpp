/*
 * Owns the chunks in a hash map keyed by chunk coordinate and hands out raw pointers to them. Cell
 * lookups split a cell into its chunk coordinate and a local voxel index. The pointers stay valid
 * while other chunks are added, but not after their own chunk is removed or the map is cleared.
 */
#include "voxel/voxel_map.h"

#include <algorithm>

namespace voxel {

Chunk* VoxelMap::GetChunk(ChunkCoord coord) const {
  auto it = chunks_.find(coord);
  return it == chunks_.end() ? nullptr : it->second.get();
}

Chunk* VoxelMap::GetOrCreateChunk(ChunkCoord coord, bool* created) {
  // Inserts a null entry when the coordinate is new; it is filled at once because ForEach
  // dereferences entries unchecked.
  auto& slot = chunks_[coord];
  if (created) *created = !slot;
  if (!slot) slot = std::make_unique<Chunk>(coord);
  return slot.get();
}

void VoxelMap::Remove(ChunkCoord coord) { chunks_.erase(coord); }

bool VoxelMap::GetVoxelIndex(glm::vec3 world, Chunk*& chunk, int& index, bool createIfMissing) {
  return GetVoxelIndex(CellOf(world), chunk, index, createIfMissing);
}

bool VoxelMap::GetVoxelIndex(Cell cell, Chunk*& chunk, int& index, bool createIfMissing) {
  ChunkCoord coord = ChunkOf(cell);
  chunk = createIfMissing ? GetOrCreateChunk(coord) : GetChunk(coord);
  if (!chunk) {
    index = -1;
    return false;
  }
  index = VoxelIndex(LocalOf(cell));
  return true;
}

std::optional<Voxel> VoxelMap::VoxelAt(Cell cell) const {
  const Chunk* c = GetChunk(ChunkOf(cell));
  if (!c) return std::nullopt;
  return c->voxel(VoxelIndex(LocalOf(cell)));
}

void VoxelMap::ForEach(const std::function<void(Chunk&)>& fn) const {
  // Runs over the live map in no fixed order, so fn must not add or remove chunks; All returns a
  // separate list.
  for (const auto& [coord, chunk] : chunks_) fn(*chunk);
}

std::vector<Chunk*> VoxelMap::All() const {
  std::vector<Chunk*> out;
  out.reserve(chunks_.size());
  for (const auto& [coord, chunk] : chunks_) out.push_back(chunk.get());
  // Stable order for saves and tests: by y, then z, then x.
  std::sort(out.begin(), out.end(), [](const Chunk* a, const Chunk* b) {
    auto ca = a->coord(), cb = b->coord();
    if (ca.y != cb.y) return ca.y < cb.y;
    if (ca.z != cb.z) return ca.z < cb.z;
    return ca.x < cb.x;
  });
  return out;
}

}  // namespace voxel
