#pragma once
// Voxel meshes on the GPU. A SubMesh's packed quads (voxel/mesh.h) go as they
// are into an integer texture, 16 bytes a quad: rows of kQuadsPerRow quads,
// or one row as long as a smaller mesh. The
// world shader fetches a quad by the vertex's number and makes the corner
// itself. One shared index buffer numbers the corners of every quad (4q + 0,
// 1, 2, 0, 2, 3: two triangles), grown when a larger mesh arrives; it is bound
// in the one vertex array every mesh draws with, which has no attributes.
#include "platform/render/gl.h"

#include <cstddef>

#include "voxel/mesh.h"

namespace platform {

// Quads a row of a mesh's texture: the shader's fetch splits the quad's
// number at this power of two.
inline constexpr int kQuadsPerRow = 256;
// The texture unit the world shader reads the quads from.
inline constexpr int kQuadUnit = 2;

class QuadIndexBuffer {
 public:
  QuadIndexBuffer() = default;
  ~QuadIndexBuffer();
  QuadIndexBuffer(const QuadIndexBuffer&) = delete;
  QuadIndexBuffer& operator=(const QuadIndexBuffer&) = delete;

  // Makes room for `quads` quads.
  void Reserve(std::size_t quads);
  // The vertex array to draw with: the indices and no attributes.
  GLuint vao() const { return vao_; }

 private:
  GLuint id_ = 0, vao_ = 0;
  std::size_t quads_ = 0;
};

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  // Replaces the contents; an empty submesh frees nothing but draws nothing.
  void Upload(const voxel::SubMesh& mesh, QuadIndexBuffer& indices);
  // One draw call, or none when empty, with `indices`' vertex array bound.
  // Returns the draw calls issued.
  int Draw();
  std::size_t quads() const { return quads_; }
  bool empty() const { return quads_ == 0; }
  // Bytes the mesh holds on the GPU.
  std::size_t bytes() const {
    return static_cast<std::size_t>(rows_) * static_cast<std::size_t>(width_) * sizeof(voxel::PackedQuad);
  }

 private:
  GLuint texture_ = 0;
  std::size_t quads_ = 0;
  int width_ = 0, rows_ = 0;
};

}  // namespace platform
