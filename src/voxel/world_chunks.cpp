/*
 * Maps a world position to its cell, then to the chunk and the voxel index inside it, and decides
 * whether a missing chunk is made. Terrain is generated through EnsurePopulated, which leaves a
 * populated chunk alone.
 */
#include "voxel/world_chunks.h"

namespace voxel {

Chunk* WorldChunks::GetOrGenerateChunk(glm::vec3 position) {
  bool created = false;
  Chunk* chunk = map_.GetOrCreateChunk(ChunkOf(CellOf(position)), &created);
  // Only a chunk made by this call is filled, so one made earlier by GetOrCreateEmptyChunk comes
  // back without terrain until EnsurePopulated is called on it.
  if (created) EnsurePopulated(*chunk);
  return chunk;
}

Chunk* WorldChunks::GetOrCreateEmptyChunk(glm::vec3 position) {
  return map_.GetOrCreateChunk(ChunkOf(CellOf(position)));
}

bool WorldChunks::GetVoxelIndex(glm::vec3 position, Chunk*& chunk, int& voxelIndex, bool createChunkIfNotExists) {
  chunk = createChunkIfNotExists ? GetOrGenerateChunk(position) : map_.ChunkAt(position);
  if (!chunk) {
    voxelIndex = -1;
    return false;
  }
  voxelIndex = VoxelIndex(LocalOf(CellOf(position)));
  return true;
}

void WorldChunks::EnsurePopulated(Chunk& chunk) {
  if (chunk.isPopulated()) return;
  terrain_->Generate(chunk);
  // Neighbours meshed before this chunk existed showed their border faces.
  for (const glm::ivec3& n : kFaceNormals)
    if (Chunk* other = map_.GetChunk(chunk.coord() + n); other && other->isRendered()) refresh_.RequestBorder(other);
}

bool WorldChunks::IsLoaded(Cell cell) const {
  const Chunk* c = map_.GetChunk(ChunkOf(cell));
  return c && c->isPopulated();
}

}  // namespace voxel
