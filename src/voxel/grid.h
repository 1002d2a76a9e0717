#pragma once
// The world grid. Voxel centres lie at integer world coordinates: the cell
// (i, j, k) spans [i - 0.5, i + 0.5) on each axis, so a world position belongs to
// the cell floor(p + 0.5). Chunks hold 16 x 16 x 16 cells; chunk (cx, cy, cz)
// holds the cells 16*cx .. 16*cx + 15 on x (likewise y, z), negative coordinates
// included. Inside a chunk a voxel's index is y*256 + z*16 + x.
#include <cmath>
#include <cstddef>
#include <functional>
#include <glm/glm.hpp>

namespace voxel {

inline constexpr int kChunkSize = 16;
inline constexpr int kChunkVoxels = kChunkSize * kChunkSize * kChunkSize;

using Cell = glm::ivec3;
using ChunkCoord = glm::ivec3;

inline Cell CellOf(glm::vec3 world) {
  return Cell(static_cast<int>(std::floor(world.x + 0.5f)), static_cast<int>(std::floor(world.y + 0.5f)),
              static_cast<int>(std::floor(world.z + 0.5f)));
}
inline glm::vec3 CellCenter(Cell c) { return glm::vec3(c); }

constexpr int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
constexpr int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

inline ChunkCoord ChunkOf(Cell c) {
  return ChunkCoord(FloorDiv(c.x, kChunkSize), FloorDiv(c.y, kChunkSize), FloorDiv(c.z, kChunkSize));
}
inline glm::ivec3 LocalOf(Cell c) {
  return glm::ivec3(FloorMod(c.x, kChunkSize), FloorMod(c.y, kChunkSize), FloorMod(c.z, kChunkSize));
}
constexpr int VoxelIndex(int x, int y, int z) { return y * kChunkSize * kChunkSize + z * kChunkSize + x; }
inline int VoxelIndex(glm::ivec3 local) { return VoxelIndex(local.x, local.y, local.z); }
inline glm::ivec3 LocalOfIndex(int index) {
  return glm::ivec3(index % kChunkSize, index / (kChunkSize * kChunkSize),
                    (index % (kChunkSize * kChunkSize)) / kChunkSize);
}
inline Cell ChunkOrigin(ChunkCoord c) { return c * kChunkSize; }
// The world position of a chunk: the centre of its 16-cell box.
inline glm::vec3 ChunkCenter(ChunkCoord c) { return glm::vec3(ChunkOrigin(c)) + glm::vec3((kChunkSize - 1) * 0.5f); }

struct IVec3Hash {
  std::size_t operator()(const glm::ivec3& v) const noexcept {
    std::size_t h = static_cast<std::uint32_t>(v.x) * 73856093u;
    h ^= static_cast<std::uint32_t>(v.y) * 19349663u;
    h ^= static_cast<std::uint32_t>(v.z) * 83492791u;
    return h;
  }
};

// The six face directions, in the order the mesher and the codec use them.
inline constexpr glm::ivec3 kFaceNormals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};

}  // namespace voxel
