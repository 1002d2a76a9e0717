#include "platform/render/chunk_cache.h"

namespace platform {

int ChunkCache::Sync(const std::vector<SceneChunk>& chunks, QuadIndexBuffer& indices) {
  for (auto& [coord, chunk] : chunks_) chunk->seen = false;
  int uploaded = 0;
  for (const SceneChunk& chunk : chunks) {
    if (!chunk.mesh) continue;
    auto& slot = chunks_[chunk.coord];
    if (!slot) slot = std::make_unique<GpuChunk>();
    GpuChunk& gpu = *slot;
    gpu.seen = true;
    if (gpu.source.lock() == chunk.mesh) continue;
    const voxel::ChunkMesh& mesh = *chunk.mesh;
    gpu.opaque.Upload(mesh.opaque, indices);
    gpu.transparent.Upload(mesh.transparent, indices);
    gpu.water.Upload(mesh.water, indices);
    gpu.cutout.Upload(mesh.cutout, indices);
    gpu.source = chunk.mesh;
    gpu.origin = glm::vec3(voxel::ChunkOrigin(chunk.coord));
    // Cells are centred on integer positions; half a cell of slack covers
    // faces on the chunk's border.
    gpu.boxMin = gpu.origin - glm::vec3(0.5f);
    gpu.boxMax = gpu.origin + glm::vec3(voxel::kChunkSize - 0.5f);
    ++uploaded;
  }
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second->seen)
      ++it;
    else
      it = chunks_.erase(it);
  }
  return uploaded;
}

}  // namespace platform
