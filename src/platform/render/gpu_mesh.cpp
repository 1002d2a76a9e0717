/*
 * Copies a mesh's packed quads into an integer texture and draws them through an index buffer that
 * meshes share. Upload clamps the quad count, has the QuadIndexBuffer grow to cover it, then fills
 * the texture; Draw binds that texture and issues one indexed call, relying on the caller having
 * bound the shared vertex array. Both need a current GL context, as do the destructors.
 */
#include "platform/render/gpu_mesh.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/debug_log.h"

namespace platform {

QuadIndexBuffer::~QuadIndexBuffer() {
  if (id_) glDeleteBuffers(1, &id_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void QuadIndexBuffer::Reserve(std::size_t quads) {
  if (quads <= quads_ && id_) return;
  // Capacity doubles from 4096 or from the present size, so growth is rare: a request for 5000
  // quads builds indices for 8192.
  std::size_t want = quads_ ? quads_ : 4096;
  while (want < quads) want *= 2;
  std::vector<std::uint32_t> data(want * 6);
  for (std::size_t q = 0; q < want; ++q) {
    const auto base = static_cast<std::uint32_t>(q * 4);
    const std::uint32_t pattern[6] = {base, base + 1, base + 2, base, base + 2, base + 3};
    for (int i = 0; i < 6; ++i) data[q * 6 + static_cast<std::size_t>(i)] = pattern[i];
  }
  if (!id_) {
    glGenBuffers(1, &id_);
    glGenVertexArrays(1, &vao_);
  }
  // The vertex array is bound first because it records the element buffer bound after it; it is
  // unbound again before anything else can alter that record.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, id_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(std::uint32_t)), data.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  quads_ = want;
}

GpuMesh::~GpuMesh() {
  if (texture_) glDeleteTextures(1, &texture_);
}

void GpuMesh::Upload(const voxel::SubMesh& mesh, QuadIndexBuffer& indices) {
  quads_ = mesh.quadCount();
  // The texture and its size are kept, so bytes() still counts them while Draw skips the mesh.
  if (quads_ == 0) return;
  static const int max_rows = [] {
    GLint size = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
    return std::max(1, static_cast<int>(size));
  }();
  // With a limit of 16384 rows this is 16384 * 256 = 4194304 quads.
  const std::size_t fits = static_cast<std::size_t>(max_rows) * kQuadsPerRow;
  if (quads_ > fits) {
    engine::Debug::LogError("mesh of " + std::to_string(quads_) + " quads: only the first " + std::to_string(fits) +
                            " fit the GPU's largest texture and are drawn");
    quads_ = fits;
  }
  indices.Reserve(quads_);
  // A mesh of less than a row takes one row of its own length: the shader's
  // fetch is the same for both.
  const int width = static_cast<int>(std::min(quads_, static_cast<std::size_t>(kQuadsPerRow)));
  const auto w = static_cast<std::size_t>(width);
  // Rounds up: 600 quads give width 256 and 3 rows, written below as 2 full rows and a rest of 88.
  const int rows = static_cast<int>((quads_ + w - 1) / w);
  glActiveTexture(GL_TEXTURE0 + kQuadUnit);
  if (!texture_) {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    // Integer texels are fetched whole; they cannot be filtered.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  } else {
    glBindTexture(GL_TEXTURE_2D, texture_);
  }
  // Storage is made anew only for another width or more rows; a mesh with fewer rows reuses it,
  // and Draw never reaches the stale rows.
  if (width != width_ || rows > rows_) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32UI, width, rows, 0, GL_RGBA_INTEGER, GL_UNSIGNED_INT, nullptr);
    width_ = width;
    rows_ = rows;
  }
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  const int full = static_cast<int>(quads_ / w), rest = static_cast<int>(quads_ % w);
  const voxel::PackedQuad* data = mesh.quads.data();
  if (full > 0) glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, full, GL_RGBA_INTEGER, GL_UNSIGNED_INT, data);
  if (rest > 0)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, full, rest, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT,
                    data + static_cast<std::size_t>(full) * w);
  glActiveTexture(GL_TEXTURE0);
}

int GpuMesh::Draw() {
  if (quads_ == 0) return 0;
  glActiveTexture(GL_TEXTURE0 + kQuadUnit);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glActiveTexture(GL_TEXTURE0);
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quads_ * 6), GL_UNSIGNED_INT, nullptr);
  return 1;
}

}  // namespace platform
