#pragma once
// What both cell-by-cell meshers share: which faces show and how a face
// looks. Defined with the greedy one (greedy_by_cell_mesher.cpp), whose loops
// take them inline; the naive mesher calls them.
#include <cstddef>
#include <cstdint>

#include "voxel/mesh.h"
#include "voxel/mesh_volume.h"

namespace voxel::detail {

// Axis a of a face direction and the two in-plane axes u, v with u x v = +a.
struct FaceAxes {
  int a, u, v;
  int sign;  // +1 or -1
};
inline FaceAxes AxesOf(int face) {
  const int a = face / 2;
  return {a, (a + 1) % 3, (a + 2) % 3, face % 2 == 0 ? 1 : -1};
}
// kFaceNormals order: +x, -x, +y, -y, +z, -z.

inline bool FaceVisible(const MeshCell& self, const MeshCell& next) {
  switch (self.kind) {
    case MeshKind::Empty:
    case MeshKind::Cutout:
      return false;
    case MeshKind::Opaque:
      return next.kind != MeshKind::Opaque;
    case MeshKind::Transparent:
      return next.kind != MeshKind::Opaque && !(next.kind == MeshKind::Transparent && next.type == self.type);
    case MeshKind::Water:
      return next.kind != MeshKind::Opaque && next.kind != MeshKind::Water;
  }
  return false;
}

inline bool Occludes(const MeshCell& c) { return c.kind == MeshKind::Opaque; }

// The look of one face: merging is allowed only between equal looks.
struct FaceLook {
  std::uint32_t color = 0;
  std::uint8_t ao[4] = {0, 0, 0, 0};  // corners (0,0) (1,0) (1,1) (0,1) in (u, v)
  std::uint8_t light = 0;
  std::uint8_t torchLight = 0;
  std::uint8_t tile = 0;  // faces of different tiles never merge
  std::uint8_t kind = 0;  // MeshKind, picks the submesh
  bool visible = false;

  bool UniformAo() const { return ao[0] == ao[1] && ao[1] == ao[2] && ao[2] == ao[3]; }
  friend bool operator==(const FaceLook& x, const FaceLook& y) {
    return x.visible == y.visible && x.color == y.color && x.light == y.light && x.kind == y.kind && x.tile == y.tile &&
           x.torchLight == y.torchLight && x.ao[0] == y.ao[0] && x.ao[1] == y.ao[1] && x.ao[2] == y.ao[2] &&
           x.ao[3] == y.ao[3];
  }
};

// Fills `look` for the face of cell p in direction `face`.
void LookOf(const MeshVolume& vol, glm::ivec3 p, int face, FaceLook& look);
// The same for a face already known to show, of the cell at storage index `self`.
void ShadeFace(const MeshVolume& vol, std::size_t self, int face, FaceLook& look);
SubMesh& SubMeshFor(ChunkMesh& mesh, MeshKind kind);
// Emits the rectangle of w x h cells starting at cell p (in u, v) on the face.
void EmitQuad(ChunkMesh& mesh, glm::ivec3 p, int face, int w, int h, const FaceLook& look);
void EmitCutout(ChunkMesh& mesh, glm::ivec3 p, const MeshCell& cell);
void EmitTorch(ChunkMesh& mesh, const TorchInstance& torch);

}  // namespace voxel::detail
