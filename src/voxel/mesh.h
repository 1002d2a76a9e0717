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
  std::uint8_t ao;     // 0 (fully occluded corner) .. 3 (open)
  Color32 color;       // base colour times the voxel's own colour
  std::uint8_t light;  // 0..15, the brighter of sunlight and torch light in front of the face
  std::uint8_t pad[3] = {0, 0, 0};
};
static_assert(sizeof(MeshVertex) == 24);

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
