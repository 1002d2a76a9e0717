/*
 * Turns single cells of a MeshVolume into packed quads in a ChunkMesh. For a block face, LookOf
 * tests visibility and hands a showing face to ShadeFace, which fills a FaceLook; EmitQuad then
 * packs that look into the submesh its kind picks. Plants and torches need no FaceLook: EmitCutout
 * and EmitTorch write their quads directly, with open corner shades.
 */
#include "voxel/mesh_faces.h"

#include <cstdint>

#include "voxel/block_tiles.h"

namespace voxel {
namespace detail {

void ShadeFace(const MeshVolume& vol, std::size_t self, int face, FaceLook& look) {
  const MeshCell& cell = vol.atIndex(self);
  const FaceAxes ax = AxesOf(face);
  // A negative step wraps in the unsigned cast and the sum wraps back, so this lands on the cell
  // before the face. `self` must be an interior cell: the one-cell border then covers this read
  // and the corner reads below.
  const std::size_t front = self + static_cast<std::size_t>(ax.sign * vol.Stride(ax.a));
  look.visible = true;
  look.kind = static_cast<std::uint8_t>(cell.kind);
  look.color = (face == 2 ? cell.top : cell.side).Packed();
  look.light = vol.atIndex(front).light;
  look.torchLight = vol.atIndex(front).torchLight;
  look.tile = static_cast<std::uint8_t>(FaceTile(cell.tiles, face));
  const std::ptrdiff_t su = vol.Stride(ax.u), sv = vol.Stride(ax.v);
  auto occludes = [&](std::ptrdiff_t d) { return Occludes(vol.atIndex(front + static_cast<std::size_t>(d))); };
  // The cells beside and diagonal to each corner, in front of the face.
  const int u0 = occludes(-su), u1 = occludes(su), v0 = occludes(-sv), v1 = occludes(sv);
  const int c00 = occludes(-su - sv), c10 = occludes(su - sv), c11 = occludes(su + sv), c01 = occludes(sv - su);
  // Two blocking sides give 0 whatever the diagonal holds; otherwise each blocker takes one from
  // 3, so one side plus the diagonal gives 1.
  auto corner = [](int s1, int s2, int c) { return static_cast<std::uint8_t>(s1 && s2 ? 0 : 3 - (s1 + s2 + c)); };
  look.ao[0] = corner(u0, v0, c00);
  look.ao[1] = corner(u1, v0, c10);
  look.ao[2] = corner(u1, v1, c11);
  look.ao[3] = corner(u0, v1, c01);
}

void LookOf(const MeshVolume& vol, glm::ivec3 p, int face, FaceLook& look) {
  // A hidden face leaves the other fields as they were, so test `visible` before using them.
  look.visible = false;
  if (!FaceVisible(vol.at(p), vol.at(p + kFaceNormals[face]))) return;
  ShadeFace(vol, vol.IndexOf(p), face, look);
}

SubMesh& SubMeshFor(ChunkMesh& mesh, MeshKind kind) {
  switch (kind) {
    case MeshKind::Transparent:
      return mesh.transparent;
    case MeshKind::Water:
      return mesh.water;
    case MeshKind::Cutout:
      return mesh.cutout;
    default:
      return mesh.opaque;
  }
}

void EmitQuad(ChunkMesh& mesh, glm::ivec3 p, int face, int w, int h, const FaceLook& look) {
  const std::uint32_t shades =
      static_cast<std::uint32_t>(look.ao[0] | look.ao[1] << 2 | look.ao[2] << 4 | look.ao[3] << 6);
  SubMeshFor(mesh, static_cast<MeshKind>(look.kind))
      .quads.push_back({PackPlace(p.x, p.y, p.z), PackShape(w, h, face), look.color,
                        PackLit(look.light, look.tile, look.torchLight, shades)});
}

void EmitCutout(ChunkMesh& mesh, glm::ivec3 p, const MeshCell& cell) {
  const auto tile = static_cast<int>(FaceTile(cell.tiles, 0));
  // The light is that of the plant's own cell, where a block face takes it from the cell in front.
  const std::uint32_t lit = PackLit(cell.light, tile, cell.torchLight, kOpenShades);
  for (int card = 0; card < 2; ++card)
    mesh.cutout.quads.push_back(
        {PackPlace(p.x, p.y, p.z), PackShape(1, 1, card, QuadForm::Plant), cell.side.Packed(), lit});
}

void EmitTorch(ChunkMesh& mesh, const TorchInstance& torch) {
  // Its post is drawn from the cell and the face it stands on (ExpandQuad).
  int standing = 2;
  // A normal that matches no face direction keeps 2, a post standing on +y.
  for (int f = 0; f < 6; ++f)
    if (kFaceNormals[f] == torch.normal) standing = f;
  const Cell c = torch.cell;
  const std::uint32_t lit = PackLit(15, static_cast<int>(Tile::Torch), 0, kOpenShades);
  for (int face = 0; face < 6; ++face)
    mesh.opaque.quads.push_back({PackPlace(c.x, c.y, c.z), PackShape(1, 1, face, QuadForm::Torch, standing),
                                 Color32(255, 204, 96).Packed(), lit});
}

}  // namespace detail
}  // namespace voxel
