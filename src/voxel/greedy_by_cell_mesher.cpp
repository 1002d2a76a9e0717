// The cell-by-cell greedy mesher, and the face helpers of mesh_faces.h that
// both reference meshers share, defined here where its loops take them inline.
#include "voxel/greedy_by_cell_mesher.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <iterator>
#include <vector>

#include "voxel/block_tiles.h"
#include "voxel/mesh_faces.h"

namespace voxel {

namespace detail {

void ShadeFace(const MeshVolume& vol, std::size_t self, int face, FaceLook& look) {
  const MeshCell& cell = vol.atIndex(self);
  const FaceAxes ax = AxesOf(face);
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
  auto corner = [](int s1, int s2, int c) { return static_cast<std::uint8_t>(s1 && s2 ? 0 : 3 - (s1 + s2 + c)); };
  look.ao[0] = corner(u0, v0, c00);
  look.ao[1] = corner(u1, v0, c10);
  look.ao[2] = corner(u1, v1, c11);
  look.ao[3] = corner(u0, v1, c01);
}

void LookOf(const MeshVolume& vol, glm::ivec3 p, int face, FaceLook& look) {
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
  const std::uint32_t lit = PackLit(cell.light, tile, cell.torchLight, kOpenShades);
  for (int card = 0; card < 2; ++card)
    mesh.cutout.quads.push_back(
        {PackPlace(p.x, p.y, p.z), PackShape(1, 1, card, QuadForm::Plant), cell.side.Packed(), lit});
}

void EmitTorch(ChunkMesh& mesh, const TorchInstance& torch) {
  // Its post is drawn from the cell and the face it stands on (ExpandQuad).
  int standing = 2;
  for (int f = 0; f < 6; ++f)
    if (kFaceNormals[f] == torch.normal) standing = f;
  const Cell c = torch.cell;
  const std::uint32_t lit = PackLit(15, static_cast<int>(Tile::Torch), 0, kOpenShades);
  for (int face = 0; face < 6; ++face)
    mesh.opaque.quads.push_back({PackPlace(c.x, c.y, c.z), PackShape(1, 1, face, QuadForm::Torch, standing),
                                 Color32(255, 204, 96).Packed(), lit});
}

}  // namespace detail

using namespace detail;

namespace {

// Which faces of each interior cell show (bit f for face f), found in one
// pass in storage order, and how many show per face and slice, so the greedy
// passes below shade only faces that show and skip empty slices.
struct ShownFaces {
  int dims[3] = {0, 0, 0};
  std::vector<std::uint8_t> bits;            // by (y * sizeZ + z) * sizeX + x
  std::vector<int> perSlice[6];              // [face][slice along its axis]
  std::size_t perKind[5] = {0, 0, 0, 0, 0};  // by MeshKind: an upper bound of the quads

  std::size_t Index(glm::ivec3 p) const { return static_cast<std::size_t>((p.y * dims[2] + p.z) * dims[0] + p.x); }
  std::ptrdiff_t Stride(int axis) const {
    return axis == 0 ? 1 : axis == 1 ? std::ptrdiff_t{dims[2]} * dims[0] : std::ptrdiff_t{dims[0]};
  }
};

void FindShownFaces(const MeshVolume& vol, ShownFaces& out) {
  out.dims[0] = vol.sizeX();
  out.dims[1] = vol.sizeY();
  out.dims[2] = vol.sizeZ();
  // Every count starts again: the buffers are reused from mesh to mesh.
  out.bits.assign(static_cast<std::size_t>(out.dims[0]) * out.dims[1] * out.dims[2], 0);
  for (int f = 0; f < 6; ++f) out.perSlice[f].assign(static_cast<std::size_t>(out.dims[f / 2]), 0);
  std::fill(std::begin(out.perKind), std::end(out.perKind), std::size_t{0});
  std::ptrdiff_t toward[6];
  for (int f = 0; f < 6; ++f) toward[f] = AxesOf(f).sign * vol.Stride(f / 2);
  std::size_t bit_index = 0;
  for (int y = 0; y < out.dims[1]; ++y)
    for (int z = 0; z < out.dims[2]; ++z) {
      std::size_t cell_index = vol.IndexOf({0, y, z});
      for (int x = 0; x < out.dims[0]; ++x, ++cell_index, ++bit_index) {
        const MeshCell& cell = vol.atIndex(cell_index);
        if (cell.kind == MeshKind::Empty || cell.kind == MeshKind::Cutout) continue;
        const int at[3] = {x, y, z};
        std::uint8_t bits = 0;
        for (int f = 0; f < 6; ++f)
          if (FaceVisible(cell, vol.atIndex(cell_index + static_cast<std::size_t>(toward[f])))) {
            bits = static_cast<std::uint8_t>(bits | (1u << f));
            ++out.perSlice[f][static_cast<std::size_t>(at[f / 2])];
            ++out.perKind[static_cast<int>(cell.kind)];
          }
        out.bits[bit_index] = bits;
      }
    }
}

// The faces of one slice still to be emitted, a bit per cell, rows of `du`
// cells in whole 64-bit words.
class PendingFaces {
 public:
  void Reset(int du, int dv) {
    words_ = (du + 63) / 64;
    bits_.assign(static_cast<std::size_t>(words_) * static_cast<std::size_t>(dv), 0);
  }
  bool Test(int j, int i) const { return (Word(j, i) >> (i & 63)) & 1u; }
  void Set(int j, int i) { Word(j, i) |= std::uint64_t{1} << (i & 63); }
  void Clear(int j, int i) { Word(j, i) &= ~(std::uint64_t{1} << (i & 63)); }
  // The first pending cell of row j at or after i, or -1.
  int Next(int j, int i) const {
    for (int w = i / 64; w < words_; ++w) {
      std::uint64_t word = bits_[static_cast<std::size_t>(j * words_ + w)];
      if (w == i / 64) word &= ~std::uint64_t{0} << (i & 63);
      if (word) return w * 64 + std::countr_zero(word);
    }
    return -1;
  }

 private:
  std::uint64_t& Word(int j, int i) { return bits_[static_cast<std::size_t>(j * words_ + i / 64)]; }
  std::uint64_t Word(int j, int i) const { return bits_[static_cast<std::size_t>(j * words_ + i / 64)]; }
  int words_ = 0;
  std::vector<std::uint64_t> bits_;
};

// The meshes are built in reused buffers and copied out at their final size:
// a chunk's mesh lives as long as the chunk is in view, so it should not keep
// the spare capacity of a vector that grew.
void CopyOut(const SubMesh& from, SubMesh& to) { to.quads.assign(from.quads.begin(), from.quads.end()); }

}  // namespace

ChunkMesh MeshGreedyByCell(const MeshVolume& vol) {
  thread_local ShownFaces shown;
  thread_local ChunkMesh scratch;
  thread_local std::vector<FaceLook> mask;
  thread_local PendingFaces pending;
  FindShownFaces(vol, shown);
  scratch.opaque.quads.clear();
  scratch.transparent.quads.clear();
  scratch.water.quads.clear();
  scratch.cutout.quads.clear();
  scratch.opaque.quads.reserve(shown.perKind[static_cast<int>(MeshKind::Opaque)] + 6 * vol.torches.size());
  scratch.transparent.quads.reserve(shown.perKind[static_cast<int>(MeshKind::Transparent)]);
  scratch.water.quads.reserve(shown.perKind[static_cast<int>(MeshKind::Water)]);

  const int* dims = shown.dims;
  for (int face = 0; face < 6; ++face) {
    const FaceAxes ax = AxesOf(face);
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << face);
    const int du = dims[ax.u], dv = dims[ax.v];
    const std::ptrdiff_t bits_u = shown.Stride(ax.u), cells_u = vol.Stride(ax.u);
    mask.resize(static_cast<std::size_t>(du * dv));
    for (int s = 0; s < dims[ax.a]; ++s) {
      if (shown.perSlice[face][static_cast<std::size_t>(s)] == 0) continue;
      glm::ivec3 p;
      p[ax.a] = s;
      // Shade the faces that show; only their mask entries are read below.
      pending.Reset(du, dv);
      for (int j = 0; j < dv; ++j) {
        p[ax.u] = 0;
        p[ax.v] = j;
        std::size_t bit_index = shown.Index(p), cell_index = vol.IndexOf(p);
        FaceLook* row = &mask[static_cast<std::size_t>(j * du)];
        for (int i = 0; i < du;
             ++i, bit_index += static_cast<std::size_t>(bits_u), cell_index += static_cast<std::size_t>(cells_u)) {
          if (!(shown.bits[bit_index] & bit)) continue;
          ShadeFace(vol, cell_index, face, row[i]);
          pending.Set(j, i);
        }
      }
      auto same = [&](int j, int i, const FaceLook& look) {
        return pending.Test(j, i) && mask[static_cast<std::size_t>(j * du + i)] == look;
      };
      for (int j = 0; j < dv; ++j) {
        for (int i = pending.Next(j, 0); i >= 0; i = pending.Next(j, i)) {
          const FaceLook look = mask[static_cast<std::size_t>(j * du + i)];
          int w = 1, h = 1;
          if (look.UniformAo()) {
            while (i + w < du && same(j, i + w, look)) ++w;
            for (bool grow = true; grow && j + h < dv;) {
              for (int k = 0; k < w; ++k)
                if (!same(j + h, i + k, look)) {
                  grow = false;
                  break;
                }
              if (grow) ++h;
            }
          }
          p[ax.u] = i;
          p[ax.v] = j;
          EmitQuad(scratch, p, face, w, h, look);
          for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) pending.Clear(j + y, i + x);
          i += w;
          if (i >= du) break;
        }
      }
    }
  }
  for (int y = 0; y < dims[1]; ++y)
    for (int z = 0; z < dims[2]; ++z)
      for (int x = 0; x < dims[0]; ++x)
        if (vol.at(x, y, z).kind == MeshKind::Cutout) EmitCutout(scratch, {x, y, z}, vol.at(x, y, z));
  for (const TorchInstance& t : vol.torches) EmitTorch(scratch, t);

  ChunkMesh mesh;
  CopyOut(scratch.opaque, mesh.opaque);
  CopyOut(scratch.transparent, mesh.transparent);
  CopyOut(scratch.water, mesh.water);
  CopyOut(scratch.cutout, mesh.cutout);
  return mesh;
}

}  // namespace voxel
