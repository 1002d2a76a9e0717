/*
 * Keeps one GPU copy per listed chunk in step with the voxel layer's meshes, within a byte budget
 * per call. Sync marks the listed chunks, gathers those whose mesh changed, uploads the nearest
 * and then erases the entries left unmarked.
 */
#include "platform/render/chunk_cache.h"

#include <algorithm>

namespace platform {

int ChunkCache::Sync(const std::vector<SceneChunk>& chunks, QuadIndexBuffer& indices, glm::vec3 eye,
                     std::size_t byteBudget) {
  for (auto& [coord, chunk] : chunks_) chunk->seen = false;
  struct Due {
    float distance2;
    const SceneChunk* chunk;
    GpuChunk* gpu;
  };
  std::vector<Due> due;
  for (const SceneChunk& chunk : chunks) {
    if (!chunk.mesh) continue;
    auto& slot = chunks_[chunk.coord];
    if (!slot) {
      slot = std::make_unique<GpuChunk>();
      // Cells are centred on integer positions; half a cell of slack covers
      // faces on the chunk's border.
      slot->origin = glm::vec3(voxel::ChunkOrigin(chunk.coord));
      slot->boxMin = slot->origin - glm::vec3(0.5f);
      slot->boxMax = slot->origin + glm::vec3(voxel::kChunkSize - 0.5f);
    }
    GpuChunk& gpu = *slot;
    gpu.seen = true;
    // A new slot's source is empty and a freed mesh locks to null, so both compare unequal and the
    // chunk is due.
    if (gpu.source.lock() == chunk.mesh) continue;
    const glm::vec3 d = (gpu.boxMin + gpu.boxMax) * 0.5f - eye;
    // The pointer stays good while chunks_ grows, since each GpuChunk is its own heap object.
    due.push_back({glm::dot(d, d), &chunk, &gpu});
  }
  std::sort(due.begin(), due.end(), [](const Due& a, const Due& b) { return a.distance2 < b.distance2; });
  int uploaded = 0;
  std::size_t bytes = 0;
  for (const Due& d : due) {
    // Tested before each upload, so the last one may overshoot: with 4 MiB and meshes of 3 MiB,
    // two go up. The first is exempt, so even a budget of 0 makes progress.
    if (uploaded > 0 && bytes >= byteBudget) break;
    const voxel::ChunkMesh& mesh = *d.chunk->mesh;
    d.gpu->opaque.Upload(mesh.opaque, indices);
    d.gpu->transparent.Upload(mesh.transparent, indices);
    d.gpu->water.Upload(mesh.water, indices);
    d.gpu->cutout.Upload(mesh.cutout, indices);
    d.gpu->source = d.chunk->mesh;
    // The quads are counted before they are released below.
    bytes += mesh.quadCount() * sizeof(voxel::PackedQuad);
    // The GPU holds it now: nothing reads a chunk's quads on the CPU again.
    mesh.ReleaseQuads();
    ++uploaded;
  }
  // With five due and two uploaded, three wait; their source is unchanged, so the next Sync finds
  // them again.
  waiting_ = static_cast<int>(due.size()) - uploaded;
  for (auto it = chunks_.begin(); it != chunks_.end();) {
    if (it->second->seen)
      ++it;
    else
      it = chunks_.erase(it);
  }
  return uploaded;
}

ChunkCache::Footprint ChunkCache::footprint() const {
  Footprint f;
  for (const auto& [coord, chunk] : chunks_)
    for (const GpuMesh* m : {&chunk->opaque, &chunk->transparent, &chunk->water, &chunk->cutout}) {
      f.quads += m->quads();
      f.bytes += m->bytes();
    }
  return f;
}

}  // namespace platform
