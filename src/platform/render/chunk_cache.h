#pragma once
// The GPU copies of the world's chunk meshes. Sync compares each chunk's
// current mesh object with the one last uploaded and uploads only the chunks
// whose mesh the voxel layer replaced; chunks no longer listed, or without a
// mesh, are freed.
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "platform/render/gpu_mesh.h"
#include "platform/render/render_scene.h"
#include "voxel/grid.h"
#include "voxel/mesh.h"

namespace platform {

struct GpuChunk {
  std::weak_ptr<const voxel::ChunkMesh> source;
  GpuMesh opaque, transparent, water, cutout;
  glm::vec3 origin{0};   // world position of the mesh's coordinate origin
  glm::vec3 boxMin{0}, boxMax{0};
  bool seen = false;
};

class ChunkCache {
 public:
  // Returns the number of chunks uploaded.
  int Sync(const std::vector<SceneChunk>& chunks, QuadIndexBuffer& indices);
  void Clear() { chunks_.clear(); }

  std::size_t size() const { return chunks_.size(); }
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& [coord, chunk] : chunks_) fn(*chunk);
  }

 private:
  std::unordered_map<voxel::ChunkCoord, std::unique_ptr<GpuChunk>, voxel::IVec3Hash> chunks_;
};

}  // namespace platform
