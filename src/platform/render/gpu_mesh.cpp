/*
 * Keeps voxel quads in one vertex buffer per mesh and a shared index buffer that spells out their
 * triangles. Upload makes sure the shared buffer covers the mesh before storing its vertices, and
 * Draw compares generation numbers to see whether its vertex array must bind the index buffer
 * again. A mesh must therefore be drawn with the QuadIndexBuffer it was uploaded with.
 */
#include "platform/render/gpu_mesh.h"

#include <cstdint>
#include <vector>

namespace platform {

QuadIndexBuffer::~QuadIndexBuffer() {
  if (id_) glDeleteBuffers(1, &id_);
}

void QuadIndexBuffer::Reserve(std::size_t quads) {
  if (quads <= quads_ && id_) return;
  // Capacity starts at 4096 quads and doubles: a request for 5000 builds 8192 quads, or 49152
  // indices.
  std::size_t want = quads_ ? quads_ : 4096;
  while (want < quads) want *= 2;
  std::vector<std::uint32_t> data(want * 6);
  for (std::size_t q = 0; q < want; ++q) {
    // Quad 2 starts at vertex 8 and gets the indices 8, 9, 10, 8, 10, 11.
    const auto base = static_cast<std::uint32_t>(q * 4);
    const std::uint32_t pattern[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    for (int i = 0; i < 6; ++i) data[q * 6 + static_cast<std::size_t>(i)] = pattern[i];
  }
  if (!id_) glGenBuffers(1, &id_);
  // Bound outside any VAO so that no mesh's element binding changes here.
  glBindVertexArray(0);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(std::uint32_t)), data.data(),
               GL_STATIC_DRAW);
  quads_ = want;
  ++generation_;
}

GpuMesh::~GpuMesh() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::Upload(const voxel::SubMesh& mesh, QuadIndexBuffer& indices) {
  quads_ = mesh.quadCount();
  // Returns before touching GL, so an existing buffer and its capacity stay ready for a later
  // mesh.
  if (quads_ == 0) return;
  indices.Reserve(quads_);
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    // The vertex array records the layout below together with vbo_, so it is set up once and later
    // uploads only refill the buffer.
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    constexpr GLsizei stride = sizeof(voxel::MeshVertex);
    using V = voxel::MeshVertex;
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, x)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, nx)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, ao)));
    glEnableVertexAttribArray(3);
    // Colour bytes are normalised to 0..1. The other byte attributes are not, so the shader sees
    // their whole values.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(V, color)));
    glEnableVertexAttribArray(4);
    glVertexAttribPointer(4, 1, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, light)));
    // tile, torch light, look bits: small whole numbers the shader reads as floats
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 3, GL_UNSIGNED_BYTE, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(V, tile)));
  } else {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  }
  const std::size_t bytes = mesh.vertices.size() * sizeof(voxel::MeshVertex);
  // The store only grows. After a smaller upload the old tail remains in it, but quads_ keeps Draw
  // from reaching it.
  if (bytes > capacity_bytes_) {
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), mesh.vertices.data(), GL_STATIC_DRAW);
    capacity_bytes_ = bytes;
  } else {
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), mesh.vertices.data());
  }
  glBindVertexArray(0);
}

int GpuMesh::Draw(const QuadIndexBuffer& indices) {
  if (quads_ == 0) return 0;
  glBindVertexArray(vao_);
  // The element buffer binding belongs to the vertex array, so it is renewed only after a rebuild.
  // The initial ~0u differs from the first generations, which makes the first draw bind it.
  if (index_generation_ != indices.generation()) {
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices.id());
    index_generation_ = indices.generation();
  }
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads_ * 6), GL_UNSIGNED_INT, nullptr);
  return 1;
}

}  // namespace platform
