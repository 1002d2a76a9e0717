#pragma once
// CPU meshes the voxel layer builds and a renderer uploads. Plain data, no GL.
//
// Faces are quads of four vertices (two triangles 0-1-2 and 0-2-3). Seen from
// outside in world space they wind counter-clockwise (right-handed). The main
// camera looks along +z with +x to the right, which mirrors that space, so a
// renderer using VoxelCamera's view matrix treats clockwise as front-facing.
// Cutout quads (plants) are double-sided.
#include <cstdint>
#include <vector>

#include "voxel/color32.h"

namespace voxel {

struct MeshVertex {
  float x, y, z;
  std::int8_t nx, ny, nz;
  std::uint8_t ao;              // 0 (fully occluded corner) .. 3 (open)
  Color32 color;                // base colour times the voxel's own colour
  std::uint8_t light;           // 0..15, the brighter of sunlight and torch light in front of the face
  std::uint8_t tile = 0;        // voxel::Tile of block_tiles.h
  std::uint8_t torchLight = 0;  // 0..15, the torch light alone, which night does not dim
  std::uint8_t look = 0;        // MeshVertexLook bits
};
static_assert(sizeof(MeshVertex) == 24);

// MeshVertex::look. A face's texture coordinates follow from its position
// (one tile per cell, repeating over merged faces) unless the vertex names
// its corner of the tile (plants, torches).
namespace MeshVertexLook {
inline constexpr std::uint8_t kGlows = 1;      // lit by itself: a torch's flame
inline constexpr std::uint8_t kOwnCorner = 2;  // the tile corner is in bits 2 (u) and 3 (v)
inline constexpr std::uint8_t kCornerU = 4;
inline constexpr std::uint8_t kCornerV = 8;
}  // namespace MeshVertexLook

struct SubMesh {
  std::vector<MeshVertex> vertices;  // 4 per quad
  std::size_t quadCount() const { return vertices.size() / 4; }
  bool empty() const { return vertices.empty(); }
};

struct ChunkMesh {
  SubMesh opaque;       // opaque and custom blocks, torches
  SubMesh transparent;  // glass, leaves: blended
  SubMesh water;        // blended
  SubMesh cutout;       // plants: alpha-tested, double-sided
  std::size_t quadCount() const {
    return opaque.quadCount() + transparent.quadCount() + water.quadCount() + cutout.quadCount();
  }
  bool empty() const { return quadCount() == 0; }
};

}  // namespace voxel
