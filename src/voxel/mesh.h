#pragma once
// CPU meshes the voxel layer builds and a renderer uploads. Plain data, no GL.
//
// A mesh is a list of packed quads, 16 bytes each: the renderer keeps them as
// they are and its vertex shader makes each quad's four corners. MeshVertex
// is that expansion on the CPU (ExpandQuad): what tests and tools compare.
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

// What a packed quad is.
enum class QuadForm : std::uint8_t {
  Face = 0,   // w x h cells of a block face, from the first cell along u and v of its face direction
  Plant = 1,  // one of a plant's two crossed cards (the face field: which) in its cell
  Torch = 2,  // one face of a torch's post in its cell, standing on the face named by `aux`
};

// One quad in four words (the renderer's shader reads them as they are):
//   place  bits 0-9 x, 10-19 y, 20-29 z: the quad's first cell (interior coordinates)
//   shape  bits 0-9 w, 10-19 h (cells along the face's u and v), 20-22 the face
//          direction (kFaceNormals order: +x -x +y -y +z -z), 23-24 the QuadForm,
//          25-27 aux (a torch's supporting face direction)
//   color  Color32::Packed, the same for the four corners
//   lit    bits 0-7 light, 8-15 tile, 16-23 torch light, 24-31 the corner
//          shades (MeshVertex::ao), two bits each, corner k at 24 + 2k, corners
//          (0,0) (1,0) (1,1) (0,1) along (u, v)
struct PackedQuad {
  std::uint32_t place = 0;
  std::uint32_t shape = 0;
  std::uint32_t color = 0;
  std::uint32_t lit = 0;
  friend bool operator==(const PackedQuad&, const PackedQuad&) = default;
};
static_assert(sizeof(PackedQuad) == 16);

// The largest coordinate and extent a packed quad holds.
inline constexpr int kMaxPackedCoord = 1023;

constexpr std::uint32_t PackPlace(int x, int y, int z) {
  return static_cast<std::uint32_t>(x) | static_cast<std::uint32_t>(y) << 10 | static_cast<std::uint32_t>(z) << 20;
}
constexpr std::uint32_t PackShape(int w, int h, int face, QuadForm form = QuadForm::Face, int aux = 0) {
  return static_cast<std::uint32_t>(w) | static_cast<std::uint32_t>(h) << 10 | static_cast<std::uint32_t>(face) << 20 |
         static_cast<std::uint32_t>(form) << 23 | static_cast<std::uint32_t>(aux) << 25;
}
constexpr std::uint32_t PackLit(int light, int tile, int torchLight, std::uint32_t shades) {
  return static_cast<std::uint32_t>(light) | static_cast<std::uint32_t>(tile) << 8 |
         static_cast<std::uint32_t>(torchLight) << 16 | shades << 24;
}
// Four corners of one shade.
inline constexpr std::uint32_t kOpenShades = 0xFF;

// The quad's four vertices, in the order they are drawn.
void ExpandQuad(const PackedQuad& quad, MeshVertex out[4]);

struct SubMesh {
  std::vector<PackedQuad> quads;
  std::size_t quadCount() const { return quads.size(); }
  bool empty() const { return quads.empty(); }
};

// Every quad of `mesh` expanded, four vertices each.
std::vector<MeshVertex> Vertices(const SubMesh& mesh);

// A chunk's mesh is shared read-only (the world makes it, the renderer draws
// it); once the renderer holds its quads on the GPU it frees the CPU copy
// (ReleaseQuads), the one change a shared mesh sees. A released mesh reads
// as empty and is not drawn again from it: the world makes a new mesh
// whenever the chunk changes.
struct ChunkMesh {
  mutable SubMesh opaque;       // opaque and custom blocks, torches
  mutable SubMesh transparent;  // glass, leaves: blended
  mutable SubMesh water;        // blended
  mutable SubMesh cutout;       // plants: alpha-tested, double-sided
  std::size_t quadCount() const {
    return opaque.quadCount() + transparent.quadCount() + water.quadCount() + cutout.quadCount();
  }
  bool empty() const { return quadCount() == 0; }
  // Bytes of quads held on the CPU.
  std::size_t quadBytes() const {
    return (opaque.quads.capacity() + transparent.quads.capacity() + water.quads.capacity() + cutout.quads.capacity()) *
           sizeof(PackedQuad);
  }
  void ReleaseQuads() const {
    for (SubMesh* sub : {&opaque, &transparent, &water, &cutout}) std::vector<PackedQuad>().swap(sub->quads);
    released_ = true;
  }
  bool isReleased() const { return released_; }

 private:
  mutable bool released_ = false;
};

}  // namespace voxel
