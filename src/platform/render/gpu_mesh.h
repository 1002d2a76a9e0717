#pragma once
// Voxel meshes on the GPU. A SubMesh is a list of quads (four vertices each);
// one shared index buffer turns quads into triangles 0-1-2 0-2-3 for every mesh,
// grown when a larger mesh arrives (meshes re-bind it lazily before drawing).
#include "platform/render/gl.h"

#include <cstddef>

#include "voxel/mesh.h"

namespace platform {

class QuadIndexBuffer {
 public:
  QuadIndexBuffer() = default;
  ~QuadIndexBuffer();
  QuadIndexBuffer(const QuadIndexBuffer&) = delete;
  QuadIndexBuffer& operator=(const QuadIndexBuffer&) = delete;

  // Makes room for `quads` quads; the buffer's generation changes when it is rebuilt.
  void Reserve(std::size_t quads);
  GLuint id() const { return id_; }
  unsigned generation() const { return generation_; }

 private:
  GLuint id_ = 0;
  std::size_t quads_ = 0;
  unsigned generation_ = 0;
};

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  // Replaces the contents; an empty submesh frees nothing but draws nothing.
  void Upload(const voxel::SubMesh& mesh, QuadIndexBuffer& indices);
  // One draw call, or none when empty. Returns the draw calls issued.
  int Draw(const QuadIndexBuffer& indices);
  std::size_t quads() const { return quads_; }
  bool empty() const { return quads_ == 0; }

 private:
  GLuint vao_ = 0;
  GLuint vbo_ = 0;
  std::size_t quads_ = 0;
  std::size_t capacity_bytes_ = 0;
  unsigned index_generation_ = ~0u;
};

}  // namespace platform
