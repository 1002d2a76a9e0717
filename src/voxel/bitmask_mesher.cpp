// The bitmask greedy mesher.
//
// Cells are gathered once into masks: for each cell class that shows faces
// (opaque, transparent, water) and each axis u, the rows of cells along u as
// 64-bit words, the volume's border cells included (bit 0 and bit n + 1). A
// face direction with axes (a, u, v) then sees, for slice s and row j, the
// row of its own cells and the row in front of it as two words: the faces
// that show are a few and/nots of them, the corner shading of a face is nine
// bits of the three opaque rows in front, looked up in one table, and rows
// merge by runs of set bits. Only the faces that show are ever looked at one
// by one, to build their merge key.
//
// The merge order is that of the cell-by-cell mesher (faces +x -x +y -y +z -z,
// slices, rows along v, runs along u, a quad first widened along u and then
// grown along v), so both give the same vertices in the same order.
#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <vector>

#include "voxel/chunk_mesher.h"
#include "voxel/mesh_faces.h"
#include "voxel/voxel_map.h"

namespace voxel {
namespace {

using detail::AxesOf;
using detail::FaceAxes;

// How the mesher reads chunk storage: the one place that knows the voxel
// record. What it needs of a cell is whether it holds a block, its type, its
// tint and the light in it.
struct StoredCell {
  std::uint16_t type;
  bool solid;
  std::uint8_t light;
  Color32 tint;
};
inline StoredCell ReadStored(const Chunk& chunk, int index) {
  const Voxel& v = chunk.voxel(index);
  return {v.typeIndex, !v.IsEmpty(), std::max(v.light, v.torchLight), v.color};
}

// Cell classes with a mask set of their own.
enum Class : int { kOpaque, kTransparent, kWater, kClasses };

// A face's merge key: faces merge only when their keys are equal. Bits 0-31
// colour, 32-39 light, 40-47 MeshKind, 48-55 the four corner shades (two bits
// each, corner k at 2k); bits 56-63 are free for one more field of the look.
using FaceKey = std::uint64_t;
constexpr int kAoShift = 48;
constexpr std::uint32_t AoOf(FaceKey k) { return static_cast<std::uint32_t>(k >> kAoShift) & 0xFFu; }
constexpr bool UniformAo(std::uint32_t ao) { return (ao & 3u) * 0x55u == ao; }

// Corner shades by the opaque cells around the cell in front of a face: bit
// (dv + 1) * 3 + (du + 1) is the cell at (du, dv) in the face's plane. A
// corner is dark when both cells beside it occlude, else 3 minus the
// occluders among its two sides and its diagonal.
constexpr std::array<std::uint8_t, 512> MakeAoTable() {
  std::array<std::uint8_t, 512> table{};
  for (int n = 0; n < 512; ++n) {
    auto at = [n](int du, int dv) { return (n >> ((dv + 1) * 3 + (du + 1))) & 1; };
    auto corner = [](int s1, int s2, int c) { return s1 && s2 ? 0 : 3 - (s1 + s2 + c); };
    const int u0 = at(-1, 0), u1 = at(1, 0), v0 = at(0, -1), v1 = at(0, 1);
    const int ao0 = corner(u0, v0, at(-1, -1)), ao1 = corner(u1, v0, at(1, -1));
    const int ao2 = corner(u1, v1, at(1, 1)), ao3 = corner(u0, v1, at(-1, 1));
    table[static_cast<std::size_t>(n)] = static_cast<std::uint8_t>(ao0 | ao1 << 2 | ao2 << 4 | ao3 << 6);
  }
  return table;
}
constexpr std::array<std::uint8_t, 512> kAoTable = MakeAoTable();

// What one voxel type gives a cell: its class for meshing and face colours.
struct TypeLook {
  MeshKind kind;
  Color32 side, top;
};

// The gathered volume. Interior sizes n[] up to kMaxBitmaskSide; padded
// coordinates P = interior + 1 run 0..n + 1.
struct Grid {
  int n[3] = {0, 0, 0};
  int p[3] = {0, 0, 0};
  // rows[c][u]: bits along u (bit P[u]); the row of padded (P[a], P[v]) is at
  // P[a] * p[v] + P[v], with a = (u + 2) % 3 and v = (u + 1) % 3: the axes of
  // the faces whose first in-plane axis is u.
  std::vector<std::uint64_t> rows[kClasses][3];
  bool any[kClasses] = {false, false, false};
  std::vector<std::uint8_t> light;   // padded, (P.y * p[2] + P.z) * p[0] + P.x
  std::vector<std::uint16_t> type;   // padded, written for transparent cells only
  std::vector<std::uint32_t> side;   // interior, (y * n[2] + z) * n[0] + x; written for non-empty cells
  std::vector<std::uint32_t> top;
  std::vector<int> cutouts;          // interior indices, in storage order
  std::vector<TorchInstance> torches;

  void Reset(int nx, int ny, int nz) {
    n[0] = nx, n[1] = ny, n[2] = nz;
    for (int a = 0; a < 3; ++a) p[a] = n[a] + 2;
    for (int u = 0; u < 3; ++u) {
      const std::size_t count = static_cast<std::size_t>(p[(u + 2) % 3]) * static_cast<std::size_t>(p[(u + 1) % 3]);
      for (auto& c : rows) c[u].assign(count, 0);
    }
    std::fill(std::begin(any), std::end(any), false);
    const std::size_t padded = static_cast<std::size_t>(p[0]) * static_cast<std::size_t>(p[1]) * static_cast<std::size_t>(p[2]);
    // A cell no source writes (a missing neighbour chunk) is empty and in full light.
    light.assign(padded, 15);
    if (type.size() < padded) type.resize(padded);
    const std::size_t interior = static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    if (side.size() < interior) side.resize(interior), top.resize(interior);
    cutouts.clear();
    torches.clear();
  }
  std::size_t Padded(int X, int Y, int Z) const {
    return (static_cast<std::size_t>(Y) * static_cast<std::size_t>(p[2]) + static_cast<std::size_t>(Z)) *
               static_cast<std::size_t>(p[0]) + static_cast<std::size_t>(X);
  }
  void Mark(int c, int X, int Y, int Z) {
    rows[c][0][static_cast<std::size_t>(Z * p[1] + Y)] |= std::uint64_t{1} << X;
    rows[c][1][static_cast<std::size_t>(X * p[2] + Z)] |= std::uint64_t{1} << Y;
    rows[c][2][static_cast<std::size_t>(Y * p[0] + X)] |= std::uint64_t{1} << Z;
    any[c] = true;
  }
  // A cell at padded (X, Y, Z); `interior` is its interior index or -1 on the border.
  void Put(int X, int Y, int Z, MeshKind kind, std::uint16_t cellType, std::uint8_t cellLight, int interior,
           std::uint32_t sideColour, std::uint32_t topColour) {
    light[Padded(X, Y, Z)] = cellLight;
    switch (kind) {
      case MeshKind::Empty:
        return;
      case MeshKind::Opaque:
        Mark(kOpaque, X, Y, Z);
        break;
      case MeshKind::Transparent:
        Mark(kTransparent, X, Y, Z);
        type[Padded(X, Y, Z)] = cellType;
        break;
      case MeshKind::Water:
        Mark(kWater, X, Y, Z);
        break;
      case MeshKind::Cutout:
        if (interior >= 0) cutouts.push_back(interior);
        break;
    }
    if (interior >= 0) {
      side[static_cast<std::size_t>(interior)] = sideColour;
      top[static_cast<std::size_t>(interior)] = topColour;
    }
  }
};

// The type table of one meshing: index by type, the last entry for types the
// registry does not know (meshed as plain opaque cubes, as MakeMeshCell does).
void LookUpTypes(const VoxelDefinitions& types, std::vector<TypeLook>& out) {
  out.clear();
  for (std::size_t i = 0; i <= types.Count(); ++i) {
    const VoxelDefinition* def = i < types.Count() ? types.Get(static_cast<std::uint16_t>(i)) : nullptr;
    out.push_back({KindOf(def), def ? def->color : kWhite, def ? def->topColor : kWhite});
  }
}

void GatherChunk(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk, Grid& g) {
  thread_local std::vector<TypeLook> looks;
  LookUpTypes(types, looks);
  const std::size_t unknown = looks.size() - 1;
  auto lookOf = [&](std::uint16_t t) -> const TypeLook& { return looks[std::min<std::size_t>(t, unknown)]; };
  g.Reset(kChunkSize, kChunkSize, kChunkSize);
  // The chunk itself, in storage order.
  int index = 0;
  for (int y = 0; y < kChunkSize; ++y)
    for (int z = 0; z < kChunkSize; ++z)
      for (int x = 0; x < kChunkSize; ++x, ++index) {
        const StoredCell c = ReadStored(chunk, index);
        if (!c.solid) {
          g.light[g.Padded(x + 1, y + 1, z + 1)] = c.light;
          continue;
        }
        const TypeLook& look = lookOf(c.type);
        // Most voxels are untinted, and white leaves a colour as it is.
        const bool tinted = !(c.tint == kWhite);
        const Color32 side = tinted ? Multiply(look.side, c.tint) : look.side;
        const Color32 top = tinted ? Multiply(look.top, c.tint) : look.top;
        g.Put(x + 1, y + 1, z + 1, look.kind, c.type, c.light, index, side.Packed(), top.Packed());
      }
  // The one-cell rim from each of the 26 chunks around it.
  struct Span {
    int from, to;  // interior coordinates
  };
  static constexpr Span kSpans[3] = {{-1, -1}, {0, kChunkSize - 1}, {kChunkSize, kChunkSize}};
  for (int dy = -1; dy <= 1; ++dy)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx | dy | dz) == 0) continue;
        const Chunk* nb = map.GetChunk(chunk.coord() + glm::ivec3(dx, dy, dz));
        if (!nb) continue;
        const Span sx = kSpans[dx + 1], sy = kSpans[dy + 1], sz = kSpans[dz + 1];
        for (int y = sy.from; y <= sy.to; ++y)
          for (int z = sz.from; z <= sz.to; ++z)
            for (int x = sx.from; x <= sx.to; ++x) {
              const StoredCell c =
                  ReadStored(*nb, VoxelIndex(x - dx * kChunkSize, y - dy * kChunkSize, z - dz * kChunkSize));
              const MeshKind kind = c.solid ? lookOf(c.type).kind : MeshKind::Empty;
              g.Put(x + 1, y + 1, z + 1, kind, c.type, c.light, -1, 0, 0);
            }
      }
  const Cell origin = chunk.origin();
  for (const TorchInstance& t : chunk.torches()) g.torches.push_back({t.cell - origin, t.normal});
}

void GatherVolume(const MeshVolume& vol, Grid& g) {
  g.Reset(vol.sizeX(), vol.sizeY(), vol.sizeZ());
  for (int y = -1; y <= vol.sizeY(); ++y)
    for (int z = -1; z <= vol.sizeZ(); ++z)
      for (int x = -1; x <= vol.sizeX(); ++x) {
        const MeshCell& c = vol.at(x, y, z);
        const bool inside = x >= 0 && y >= 0 && z >= 0 && x < vol.sizeX() && y < vol.sizeY() && z < vol.sizeZ();
        const int interior = inside ? (y * vol.sizeZ() + z) * vol.sizeX() + x : -1;
        g.Put(x + 1, y + 1, z + 1, c.kind, c.type, c.light, interior, c.side.Packed(), c.top.Packed());
      }
  g.torches = vol.torches;
}

// Vertices are written in place into buffers that only grow; `used` counts
// what this meshing wrote.
struct Out {
  std::vector<MeshVertex> buffer;
  std::size_t used = 0;
  MeshVertex* Reserve(std::size_t more) {
    if (used + more > buffer.size()) buffer.resize(std::max(used + more, 2 * buffer.size()));
    return buffer.data() + used;
  }
};

struct FaceFrame {
  FaceAxes ax;
  std::int8_t nx, ny, nz;
  std::size_t interiorStride[3];  // per axis, in the interior colour arrays
  std::size_t paddedStride[3];    // per axis, in the padded light array
};

void EmitMerged(Out& out, const FaceFrame& f, const int cell[3], int w, int h, FaceKey key) {
  const float plane = static_cast<float>(cell[f.ax.a]) + 0.5f * static_cast<float>(f.ax.sign);
  const float u0 = static_cast<float>(cell[f.ax.u]) - 0.5f, v0 = static_cast<float>(cell[f.ax.v]) - 0.5f;
  const float us[4] = {u0, u0 + static_cast<float>(w), u0 + static_cast<float>(w), u0};
  const float vs[4] = {v0, v0, v0 + static_cast<float>(h), v0 + static_cast<float>(h)};
  static constexpr int kPositive[4] = {0, 1, 2, 3};
  static constexpr int kNegative[4] = {0, 3, 2, 1};
  const int* order = f.ax.sign > 0 ? kPositive : kNegative;
  const Color32 colour = Color32::FromPacked(static_cast<std::uint32_t>(key));
  const auto light = static_cast<std::uint8_t>(key >> 32);
  const std::uint32_t ao = AoOf(key);
  MeshVertex* v = out.Reserve(4);
  for (int i = 0; i < 4; ++i) {
    const int k = order[i];
    float pos[3];
    pos[f.ax.a] = plane;
    pos[f.ax.u] = us[k];
    pos[f.ax.v] = vs[k];
    v[i] = MeshVertex{pos[0], pos[1], pos[2], f.nx, f.ny, f.nz, static_cast<std::uint8_t>((ao >> (2 * k)) & 3u),
                      colour, light};
  }
  out.used += 4;
}

struct Scratch {
  Grid grid;
  Out out[5];                        // by MeshKind
  std::vector<FaceKey> keys;         // of the slice, j * n[u] + i
  std::vector<std::uint64_t> pending;  // of the slice, row j: bit i
  ChunkMesh extras;                  // cutouts and torches, through the shared emitters
};

void MeshFacesOf(Scratch& s, bool merge) {
  Grid& g = s.grid;
  for (Out& o : s.out) o.used = 0;
  for (int face = 0; face < 6; ++face) {
    FaceFrame f;
    f.ax = AxesOf(face);
    const glm::ivec3 normal = kFaceNormals[face];
    f.nx = static_cast<std::int8_t>(normal.x);
    f.ny = static_cast<std::int8_t>(normal.y);
    f.nz = static_cast<std::int8_t>(normal.z);
    const std::size_t is[3] = {1, static_cast<std::size_t>(g.n[0] * g.n[2]), static_cast<std::size_t>(g.n[0])};
    const std::size_t ps[3] = {1, static_cast<std::size_t>(g.p[0] * g.p[2]), static_cast<std::size_t>(g.p[0])};
    for (int k = 0; k < 3; ++k) f.interiorStride[k] = is[k], f.paddedStride[k] = ps[k];
    const int a = f.ax.a, u = f.ax.u, v = f.ax.v, sign = f.ax.sign;
    const int nu = g.n[u], nv = g.n[v], pv = g.p[v];
    const std::uint64_t inner = ((std::uint64_t{1} << nu) - 1) << 1;
    const std::uint64_t* opaque = g.rows[kOpaque][u].data();
    const std::uint64_t* trans = g.rows[kTransparent][u].data();
    const std::uint64_t* water = g.rows[kWater][u].data();
    const bool anyTrans = g.any[kTransparent], anyWater = g.any[kWater];
    const std::uint32_t* colours = face == 2 ? g.top.data() : g.side.data();
    s.keys.resize(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv));
    s.pending.resize(static_cast<std::size_t>(nv));
    for (int sl = 0; sl < g.n[a]; ++sl) {
      const std::size_t here = static_cast<std::size_t>((sl + 1) * pv), front = static_cast<std::size_t>((sl + 1 + sign) * pv);
      bool anyFace = false;
      for (int j = 0; j < nv; ++j) {
        const std::size_t r = static_cast<std::size_t>(j + 1);
        const std::uint64_t opaqueFront = opaque[front + r];
        const std::uint64_t opaqueFaces = opaque[here + r] & ~opaqueFront & inner;
        std::uint64_t waterFaces = 0, transFaces = 0;
        if (anyWater) waterFaces = water[here + r] & ~(opaqueFront | water[front + r]) & inner;
        if (anyTrans) {
          transFaces = trans[here + r] & ~opaqueFront & inner;
          // Glass against glass of the same type shows no face between them.
          for (std::uint64_t both = transFaces & trans[front + r]; both; both &= both - 1) {
            const int bit = std::countr_zero(both);
            int at[3];
            at[a] = sl + 1, at[u] = bit, at[v] = j + 1;
            int ahead[3] = {at[0], at[1], at[2]};
            ahead[a] += sign;
            if (g.type[g.Padded(at[0], at[1], at[2])] == g.type[g.Padded(ahead[0], ahead[1], ahead[2])])
              transFaces &= ~(std::uint64_t{1} << bit);
          }
        }
        const std::uint64_t shown = opaqueFaces | waterFaces | transFaces;
        s.pending[static_cast<std::size_t>(j)] = shown >> 1;
        if (!shown) continue;
        anyFace = true;
        // The merge key of each face that shows.
        const std::uint64_t r0 = opaque[front + r - 1], r1 = opaqueFront, r2 = opaque[front + r + 1];
        int cell[3];
        cell[a] = sl, cell[v] = j, cell[u] = 0;
        const std::size_t rowColour = static_cast<std::size_t>(cell[0]) * is[0] + static_cast<std::size_t>(cell[1]) * is[1] +
                                      static_cast<std::size_t>(cell[2]) * is[2];
        const std::size_t rowLight = static_cast<std::size_t>(sl + 1 + sign) * ps[a] + static_cast<std::size_t>(j + 1) * ps[v] +
                                     ps[u];
        FaceKey* keys = s.keys.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nu);
        for (std::uint64_t bits = shown >> 1; bits; bits &= bits - 1) {
          const int i = std::countr_zero(bits);
          const std::uint64_t bit = std::uint64_t{2} << i;
          const MeshKind kind = (opaqueFaces & bit) ? MeshKind::Opaque
                                : (waterFaces & bit) ? MeshKind::Water
                                                     : MeshKind::Transparent;
          const std::size_t around = ((r0 >> i) & 7u) | ((r1 >> i) & 7u) << 3 | ((r2 >> i) & 7u) << 6;
          keys[i] = FaceKey{colours[rowColour + static_cast<std::size_t>(i) * is[u]]} |
                    FaceKey{g.light[rowLight + static_cast<std::size_t>(i) * ps[u]]} << 32 |
                    FaceKey{static_cast<std::uint8_t>(kind)} << 40 | FaceKey{kAoTable[around]} << kAoShift;
        }
      }
      if (!anyFace) continue;
      // Merge by runs: at the first face still pending, widen along u while
      // the keys match, then take whole rows along v.
      for (int j = 0; j < nv; ++j) {
        std::uint64_t& row = s.pending[static_cast<std::size_t>(j)];
        const FaceKey* keys = s.keys.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(nu);
        while (row) {
          const int i = std::countr_zero(row);
          const FaceKey key = keys[i];
          int w = 1, h = 1;
          if (merge && UniformAo(AoOf(key))) {
            const int run = std::countr_one(row >> i);
            while (w < run && keys[i + w] == key) ++w;
            const std::uint64_t span = (w == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << w) - 1) << i;
            for (; j + h < nv; ++h) {
              const std::uint64_t next = s.pending[static_cast<std::size_t>(j + h)];
              if ((next & span) != span) break;
              const FaceKey* nextKeys = keys + static_cast<std::size_t>(h) * static_cast<std::size_t>(nu);
              bool same = true;
              for (int k = i; k < i + w && same; ++k) same = nextKeys[k] == key;
              if (!same) break;
            }
            for (int y = 1; y < h; ++y) s.pending[static_cast<std::size_t>(j + y)] &= ~span;
            row &= ~span;
          } else {
            row &= row - 1;
          }
          int cell[3];
          cell[a] = sl, cell[u] = i, cell[v] = j;
          EmitMerged(s.out[static_cast<int>((key >> 40) & 0xFFu)], f, cell, w, h, key);
        }
      }
    }
  }
}

ChunkMesh Finish(Scratch& s) {
  Grid& g = s.grid;
  for (SubMesh* sub : {&s.extras.opaque, &s.extras.cutout}) sub->vertices.clear();
  for (int index : g.cutouts) {
    const int nxz = g.n[0] * g.n[2];
    const glm::ivec3 p(index % g.n[0], index / nxz, (index % nxz) / g.n[0]);
    MeshCell cell;
    cell.kind = MeshKind::Cutout;
    cell.side = Color32::FromPacked(g.side[static_cast<std::size_t>(index)]);
    cell.light = g.light[g.Padded(p.x + 1, p.y + 1, p.z + 1)];
    detail::EmitCutout(s.extras, p, cell);
  }
  for (const TorchInstance& t : g.torches) detail::EmitTorch(s.extras, t);
  // Copied out at their final size: a chunk's mesh lives as long as the
  // chunk is in view and should not keep spare capacity.
  auto copy = [](const Out& from, const SubMesh* extra, SubMesh& to) {
    to.vertices.reserve(from.used + (extra ? extra->vertices.size() : 0));
    to.vertices.assign(from.buffer.begin(), from.buffer.begin() + static_cast<std::ptrdiff_t>(from.used));
    if (extra) to.vertices.insert(to.vertices.end(), extra->vertices.begin(), extra->vertices.end());
  };
  ChunkMesh mesh;
  copy(s.out[static_cast<int>(MeshKind::Opaque)], &s.extras.opaque, mesh.opaque);
  copy(s.out[static_cast<int>(MeshKind::Transparent)], nullptr, mesh.transparent);
  copy(s.out[static_cast<int>(MeshKind::Water)], nullptr, mesh.water);
  copy(s.out[static_cast<int>(MeshKind::Cutout)], &s.extras.cutout, mesh.cutout);
  return mesh;
}

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

}  // namespace

ChunkMesh MeshGreedy(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk) {
  Scratch& s = ThreadScratch();
  GatherChunk(map, types, chunk, s.grid);
  MeshFacesOf(s, true);
  return Finish(s);
}

ChunkMesh MeshFacesBitmask(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk) {
  Scratch& s = ThreadScratch();
  GatherChunk(map, types, chunk, s.grid);
  MeshFacesOf(s, false);
  return Finish(s);
}

ChunkMesh MeshGreedy(const MeshVolume& vol) {
  const int largest = std::max({vol.sizeX(), vol.sizeY(), vol.sizeZ()});
  if (largest > kMaxBitmaskSide || std::min({vol.sizeX(), vol.sizeY(), vol.sizeZ()}) <= 0)
    return MeshGreedyByCell(vol);
  Scratch& s = ThreadScratch();
  GatherVolume(vol, s.grid);
  MeshFacesOf(s, true);
  return Finish(s);
}

}  // namespace voxel
