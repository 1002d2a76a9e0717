#pragma once
// The GPU copies of the world's chunk meshes. Sync compares each chunk's
// current mesh object with the one last uploaded and uploads only the chunks
// whose mesh the voxel layer replaced, nearest the eye first and about
// `byteBudget` of quads a frame: a world that appears all at once (the
// start, a teleport) fills in over a few frames instead of stalling one.
// A chunk waiting for its turn keeps showing the mesh it had. An uploaded
// mesh's quads are freed on the CPU (ChunkMesh::ReleaseQuads). Chunks no
// longer listed, or without a mesh, are freed.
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
  glm::vec3 origin{0};  // world position of the mesh's coordinate origin
  glm::vec3 boxMin{0}, boxMax{0};
  bool seen = false;
};

class ChunkCache {
 public:
  static constexpr std::size_t kDefaultByteBudget = 4u << 20;

  // Returns the number of chunks uploaded; at least one whenever one is due.
  int Sync(const std::vector<SceneChunk>& chunks, QuadIndexBuffer& indices, glm::vec3 eye,
           std::size_t byteBudget = kDefaultByteBudget);
  // Chunks whose new mesh is still to upload, after the last Sync.
  int waiting() const { return waiting_; }
  void Clear() { chunks_.clear(); }
  void Swap(ChunkCache& other) { std::swap(chunks_, other.chunks_); }
  // The resident meshes' quads and the bytes their textures take.
  struct Footprint {
    std::size_t quads = 0, bytes = 0;
  };
  Footprint footprint() const;

  std::size_t size() const { return chunks_.size(); }
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& [coord, chunk] : chunks_) fn(*chunk);
  }

 private:
  std::unordered_map<voxel::ChunkCoord, std::unique_ptr<GpuChunk>, voxel::IVec3Hash> chunks_;
  int waiting_ = 0;
};

}  // namespace platform
