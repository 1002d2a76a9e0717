#include "voxel/voxel_map.h"

#include <algorithm>
#include <cstdlib>

namespace voxel {

Chunk* VoxelMap::GetChunk(ChunkCoord coord) const {
  auto it = chunks_.find(coord);
  return it == chunks_.end() ? nullptr : it->second.get();
}

Chunk* VoxelMap::GetOrCreateChunk(ChunkCoord coord, bool* created) {
  auto& slot = chunks_[coord];
  if (created) *created = !slot;
  if (!slot) {
    slot = std::make_unique<Chunk>(coord);
    // Face f's opposite is f ^ 1.
    for (int f = 0; f < 6; ++f)
      if (Chunk* other = GetChunk(coord + kFaceNormals[f])) {
        slot->SetFaceNeighbour(f, other);
        other->SetFaceNeighbour(f ^ 1, slot.get());
      }
  }
  return slot.get();
}

void VoxelMap::Remove(ChunkCoord coord) {
  auto it = chunks_.find(coord);
  if (it == chunks_.end()) return;
  for (int f = 0; f < 6; ++f)
    if (Chunk* other = it->second->faceNeighbour(f)) other->SetFaceNeighbour(f ^ 1, nullptr);
  chunks_.erase(it);
}

const Chunk* VoxelMap::Beside(const Chunk& chunk, glm::ivec3 d) const {
  // Across the faces first, one axis at a time: a link is exact, so a face
  // neighbour is found or known missing. An edge or corner neighbour reached
  // through a missing one may still exist, and is looked up.
  const Chunk* c = &chunk;
  for (int axis = 0; axis < 3 && c; ++axis)
    if (d[axis]) c = c->faceNeighbour(2 * axis + (d[axis] > 0 ? 0 : 1));
  if (c || std::abs(d.x) + std::abs(d.y) + std::abs(d.z) <= 1) return c;
  return GetChunk(chunk.coord() + d);
}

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
