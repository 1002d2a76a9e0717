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
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/compat/compat.h"
#include "voxel/block_tiles.h"
#include "voxel/chunk_mesher.h"
#include "voxel/mesh_faces.h"
#include "voxel/voxel_map.h"

namespace voxel {
namespace {

// How the mesher reads chunk storage: the one place that knows the voxel
// record. What it needs of a cell is whether it holds a block, its type, its
// tint and the light in it.
struct StoredCell {
  std::uint16_t type;
  bool solid;
  std::uint8_t light;       // the brighter of sunlight and torch light
  std::uint8_t torchLight;  // the torch light alone
  std::uint32_t tint;       // Color32::Packed
};
// Straight from the chunk's compact cells: the cell's look in the palette
// and its light byte (sunlight high nibble, torch light low).
inline StoredCell ReadStored(const Chunk& chunk, int index) {
  const VoxelLook& look = chunk.looks()[chunk.LookIndex(index)];
  const std::uint8_t lit = chunk.LightByte(index);
  const auto sun = static_cast<std::uint8_t>(lit >> 4), torch = static_cast<std::uint8_t>(lit & 0x0F);
  return {look.typeIndex, look.hasContent == static_cast<std::uint8_t>(VoxelContent::Solid), std::max(sun, torch),
          torch, look.color.Packed()};
}
inline bool StoredSolid(const Chunk& chunk, int index) {
  return chunk.looks()[chunk.LookIndex(index)].hasContent == static_cast<std::uint8_t>(VoxelContent::Solid);
}

// Cell classes with a mask set of their own.
enum Class : int { kOpaque, kTransparent, kWater, kClasses };

// A face's merge key: faces merge only when their keys are equal. Its bytes
// are laid out as the last eight bytes of a face's MeshVertex, so that a
// vertex takes them straight from the key: bits 0-31 colour, 32-39 light,
// 40-44 tile, 48-55 torch light, and where the vertex has its look byte
// (always 0 on a merged face) the four corner shades, two bits each, corner
// k at 56 + 2k. The tile's byte has room above it for the MeshKind (1, 2 or
// 4, bits 45-47), which picks the submesh. The word is full.
using FaceKey = std::uint64_t;
constexpr int kTileShift = 40, kKindShift = 45, kTorchShift = 48, kAoShift = 56;
static_assert(kTileCount <= 1 << (kKindShift - kTileShift), "a tile must fit below the kind bits");
static_assert(offsetof(MeshVertex, color) == 16 && offsetof(MeshVertex, light) == 20 &&
              offsetof(MeshVertex, tile) == 21 && offsetof(MeshVertex, torchLight) == 22 &&
              offsetof(MeshVertex, look) == 23);
// The key's bytes a vertex keeps: all but the kind and the corner shades.
constexpr FaceKey kVertexBytes = ~(FaceKey{0xFF} << kAoShift | FaceKey{7} << kKindShift);
constexpr std::uint32_t AoOf(FaceKey k) { return static_cast<std::uint32_t>(k >> kAoShift) & 0xFFu; }
constexpr int KindOfKey(FaceKey k) { return static_cast<int>(k >> kKindShift) & 7; }
constexpr bool UniformAo(std::uint32_t ao) { return (ao & 3u) * 0x55u == ao; }

// The tile of each face of each tile set, FaceTile's answers asked once:
// [face][tile set].
using FaceTiles = std::array<std::array<std::uint8_t, 256>, 6>;
const FaceTiles& FaceTileTable() {
  static const FaceTiles table = [] {
    FaceTiles t{};
    for (int f = 0; f < 6; ++f)
      for (int set = 0; set < 256; ++set)
        t[static_cast<std::size_t>(f)][static_cast<std::size_t>(set)] =
            static_cast<std::uint8_t>(FaceTile(static_cast<std::uint8_t>(set), f));
    return t;
  }();
  return table;
}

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

// What one voxel type gives a cell: its class for meshing, and by face its
// colour and tile as merge key bits.
struct TypeLook {
  MeshKind kind;
  std::uint8_t tileSet;
  std::uint64_t faces[6];  // colour | tile << kTileShift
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
  // With a chunk to read, light, colours and tiles are read from its storage
  // (and its face neighbours') where a face needs them; `light`,
  // `torchLight`, `side`, `top` and `tileSet` serve a volume only.
  const Chunk* center = nullptr;
  const Chunk* beside[6] = {};      // its neighbours across each face (face order), or null
  const TypeLook* looks = nullptr;  // by type, the last entry for unknown types
  std::size_t unknownType = 0;
  // The colour and tile of face `face` of the chunk's cell at `index` as
  // key bits: its type's colour times its tint, its type's tile.
  FaceKey StoredFace(int index, int face) const {
    const StoredCell c = ReadStored(*center, index);
    const TypeLook& look = looks[std::min<std::size_t>(c.type, unknownType)];
    const FaceKey base = look.faces[face];
    // Most voxels are untinted, and white leaves a colour as it is.
    if (c.tint == kWhite.Packed()) return base;
    const Color32 colour = Color32::FromPacked(static_cast<std::uint32_t>(base));
    return (base & ~FaceKey{0xFFFFFFFFu}) | Multiply(colour, Color32::FromPacked(c.tint)).Packed();
  }
  std::vector<std::uint8_t> light;       // padded, (P.y * p[2] + P.z) * p[0] + P.x
  std::vector<std::uint8_t> torchLight;  // padded, as `light`
  std::vector<std::uint16_t> type;       // padded, written for transparent cells only
  std::vector<std::uint32_t> side;       // interior, (y * n[2] + z) * n[0] + x; written for a volume's non-empty cells
  std::vector<std::uint32_t> top;
  std::vector<std::uint8_t> tileSet;  // interior, as `side`
  std::vector<int> cutouts;           // interior indices, in storage order
  std::vector<TorchInstance> torches;

  void Reset(int nx, int ny, int nz) {
    n[0] = nx, n[1] = ny, n[2] = nz;
    for (int a = 0; a < 3; ++a) p[a] = n[a] + 2;
    for (int u = 0; u < 3; ++u) {
      const std::size_t count = static_cast<std::size_t>(p[(u + 2) % 3]) * static_cast<std::size_t>(p[(u + 1) % 3]);
      for (auto& c : rows) c[u].assign(count, 0);
    }
    std::fill(std::begin(any), std::end(any), false);
    const std::size_t padded =
        static_cast<std::size_t>(p[0]) * static_cast<std::size_t>(p[1]) * static_cast<std::size_t>(p[2]);
    // Written whole by a volume; a chunk's faces read light from storage.
    if (light.size() < padded) light.resize(padded), torchLight.resize(padded);
    if (type.size() < padded) type.resize(padded);
    const std::size_t interior =
        static_cast<std::size_t>(nx) * static_cast<std::size_t>(ny) * static_cast<std::size_t>(nz);
    if (side.size() < interior) side.resize(interior), top.resize(interior), tileSet.resize(interior);
    cutouts.clear();
    torches.clear();
    center = nullptr;
    std::fill(std::begin(beside), std::end(beside), nullptr);
    looks = nullptr;
  }
  std::size_t Padded(int X, int Y, int Z) const {
    return (static_cast<std::size_t>(Y) * static_cast<std::size_t>(p[2]) + static_cast<std::size_t>(Z)) *
               static_cast<std::size_t>(p[0]) +
           static_cast<std::size_t>(X);
  }
};

// Writes cells into a grid through plain pointers taken once: the byte
// stores into the light array could alias the grid's own vectors, and would
// make every store reload them.
class GridWriter {
 public:
  explicit GridWriter(Grid& g)
      : g_(g),
        light_(g.light.data()),
        torchLight_(g.torchLight.data()),
        type_(g.type.data()),
        side_(g.side.data()),
        top_(g.top.data()),
        tileSet_(g.tileSet.data()),
        px_(g.p[0]),
        py_(g.p[1]),
        pz_(g.p[2]) {
    for (int c = 0; c < kClasses; ++c)
      for (int u = 0; u < 3; ++u) rows_[c][u] = g.rows[c][u].data();
  }
  ~GridWriter() {
    for (int c = 0; c < kClasses; ++c) g_.any[c] = g_.any[c] || any_[c];
  }
  GridWriter(const GridWriter&) = delete;
  GridWriter& operator=(const GridWriter&) = delete;

  std::size_t Padded(int X, int Y, int Z) const { return static_cast<std::size_t>((Y * pz_ + Z) * px_ + X); }
  // A cell at padded (X, Y, Z); `interior` is its interior index or -1 on the border.
  void Put(int X, int Y, int Z, MeshKind kind, std::uint16_t cellType, std::uint8_t cellLight,
           std::uint8_t cellTorchLight, int interior, std::uint32_t sideColour, std::uint32_t topColour,
           std::uint8_t cellTileSet) {
    light_[Padded(X, Y, Z)] = cellLight;
    torchLight_[Padded(X, Y, Z)] = cellTorchLight;
    switch (kind) {
      case MeshKind::Empty:
        return;
      case MeshKind::Opaque:
        Mark(kOpaque, X, Y, Z);
        break;
      case MeshKind::Transparent:
        Mark(kTransparent, X, Y, Z);
        type_[Padded(X, Y, Z)] = cellType;
        break;
      case MeshKind::Water:
        Mark(kWater, X, Y, Z);
        break;
      case MeshKind::Cutout:
        if (interior >= 0) g_.cutouts.push_back(interior);
        break;
    }
    if (interior >= 0) {
      side_[interior] = sideColour;
      top_[interior] = topColour;
      tileSet_[interior] = cellTileSet;
    }
  }

 private:
  void Mark(int c, int X, int Y, int Z) {
    rows_[c][0][Z * py_ + Y] |= std::uint64_t{1} << X;
    rows_[c][1][X * pz_ + Z] |= std::uint64_t{1} << Y;
    rows_[c][2][Y * px_ + X] |= std::uint64_t{1} << Z;
    any_[c] = true;
  }

  Grid& g_;
  std::uint64_t* rows_[kClasses][3];
  bool any_[kClasses] = {false, false, false};
  std::uint8_t* light_;
  std::uint8_t* torchLight_;
  std::uint16_t* type_;
  std::uint32_t* side_;
  std::uint32_t* top_;
  std::uint8_t* tileSet_;
  int px_, py_, pz_;
};

// The type table of one meshing: index by type, the last entry for types the
// registry does not know (meshed as plain opaque cubes, as MakeMeshCell does).
void LookUpTypes(const VoxelDefinitions& types, std::vector<TypeLook>& out) {
  out.clear();
  const FaceTiles& faceTiles = FaceTileTable();
  for (std::size_t i = 0; i <= types.Count(); ++i) {
    const VoxelDefinition* def = i < types.Count() ? types.Get(static_cast<std::uint16_t>(i)) : nullptr;
    TypeLook look{KindOf(def), def ? def->tiles : std::uint8_t{0}, {}};
    const std::uint32_t side = (def ? def->color : kWhite).Packed(), top = (def ? def->topColor : kWhite).Packed();
    for (int f = 0; f < 6; ++f)
      look.faces[f] = FaceKey{f == 2 ? top : side} | FaceKey{faceTiles[static_cast<std::size_t>(f)][look.tileSet]}
                                                         << kTileShift;
    out.push_back(look);
  }
}

void GatherChunk(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk, Grid& g) {
  thread_local std::vector<TypeLook> looks;
  LookUpTypes(types, looks);
  const std::size_t unknown = looks.size() - 1;
  const TypeLook* const lookTable = looks.data();
  auto lookOf = [=](std::uint16_t t) -> const TypeLook& { return lookTable[std::min<std::size_t>(t, unknown)]; };
  g.Reset(kChunkSize, kChunkSize, kChunkSize);
  g.center = &chunk;
  g.looks = lookTable;
  g.unknownType = unknown;
  // The chunk itself, in storage order: a row along x at a time, its
  // x-row masks kept in registers.
  {
    std::uint64_t* rows[kClasses][3];
    for (int c = 0; c < kClasses; ++c)
      for (int u = 0; u < 3; ++u) rows[c][u] = g.rows[c][u].data();
    std::uint16_t* const type = g.type.data();
    constexpr int P = kChunkSize + 2;
    std::uint64_t seen[kClasses] = {0, 0, 0};
    int index = 0;
    for (int y = 0; y < kChunkSize; ++y)
      for (int z = 0; z < kChunkSize; ++z) {
        const int Y = y + 1, Z = z + 1;
        // Which cells of the row hold a block, without a branch per cell.
        const int rowStart = index;
        index += kChunkSize;
        std::uint32_t solid = 0;
        for (int x = 0; x < kChunkSize; ++x) solid |= std::uint32_t{StoredSolid(chunk, rowStart + x)} << x;
        if (!solid) continue;
        std::uint64_t rowBits[kClasses] = {0, 0, 0};
        for (; solid; solid &= solid - 1) {
          const int x = std::countr_zero(solid);
          const StoredCell c = ReadStored(chunk, rowStart + x);
          const TypeLook& look = lookOf(c.type);
          int cls;
          switch (look.kind) {
            case MeshKind::Opaque:
              cls = kOpaque;
              break;
            case MeshKind::Transparent:
              cls = kTransparent;
              type[(Y * P + Z) * P + x + 1] = c.type;
              break;
            case MeshKind::Water:
              cls = kWater;
              break;
            default:
              g.cutouts.push_back(rowStart + x);
              continue;
          }
          const int X = x + 1;
          rowBits[cls] |= std::uint64_t{1} << X;
          rows[cls][1][X * P + Z] |= std::uint64_t{1} << Y;
          rows[cls][2][Y * P + X] |= std::uint64_t{1} << Z;
        }
        for (int c = 0; c < kClasses; ++c) {
          rows[c][0][Z * P + Y] = rowBits[c];
          seen[c] |= rowBits[c];
        }
      }
    for (int c = 0; c < kClasses; ++c) g.any[c] = seen[c] != 0;
  }
  GridWriter put(g);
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
        if (std::abs(dx) + std::abs(dy) + std::abs(dz) == 1) {
          const int face = dx ? (dx > 0 ? 0 : 1) : dy ? (dy > 0 ? 2 : 3) : (dz > 0 ? 4 : 5);
          g.beside[face] = nb;
        }
        // Only which rim cells hold what: the light in front of a face is
        // read from storage, and a rim cell has no faces of its own here.
        const Span sx = kSpans[dx + 1], sy = kSpans[dy + 1], sz = kSpans[dz + 1];
        for (int y = sy.from; y <= sy.to; ++y)
          for (int z = sz.from; z <= sz.to; ++z)
            for (int x = sx.from; x <= sx.to; ++x) {
              const int at = VoxelIndex(x - dx * kChunkSize, y - dy * kChunkSize, z - dz * kChunkSize);
              if (!StoredSolid(*nb, at)) continue;
              const StoredCell c = ReadStored(*nb, at);
              put.Put(x + 1, y + 1, z + 1, lookOf(c.type).kind, c.type, c.light, c.torchLight, -1, 0, 0, 0);
            }
      }
  const Cell origin = chunk.origin();
  for (const TorchInstance& t : chunk.torches()) g.torches.push_back({t.cell - origin, t.normal});
}

void GatherVolume(const MeshVolume& vol, Grid& g) {
  g.Reset(vol.sizeX(), vol.sizeY(), vol.sizeZ());
  GridWriter put(g);
  for (int y = -1; y <= vol.sizeY(); ++y)
    for (int z = -1; z <= vol.sizeZ(); ++z)
      for (int x = -1; x <= vol.sizeX(); ++x) {
        const MeshCell& c = vol.at(x, y, z);
        const bool inside = x >= 0 && y >= 0 && z >= 0 && x < vol.sizeX() && y < vol.sizeY() && z < vol.sizeZ();
        const int interior = inside ? (y * vol.sizeZ() + z) * vol.sizeX() + x : -1;
        put.Put(x + 1, y + 1, z + 1, c.kind, c.type, c.light, c.torchLight, interior, c.side.Packed(), c.top.Packed(),
                c.tiles);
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

// Face directions as compile-time constants: axis a, in-plane axes u and v,
// and the sign, so indexing by axis folds away.
template <int kFace>
struct Face {
  static constexpr int a = kFace / 2, u = (a + 1) % 3, v = (a + 2) % 3;
  static constexpr int sign = kFace % 2 == 0 ? 1 : -1;
  static constexpr std::int8_t n[3] = {static_cast<std::int8_t>(a == 0 ? sign : 0),
                                       static_cast<std::int8_t>(a == 1 ? sign : 0),
                                       static_cast<std::int8_t>(a == 2 ? sign : 0)};
};

// The rectangle of w x h faces whose first cell is `cell`, as the
// cell-by-cell mesher writes it (corners (0,0) (1,0) (1,1) (0,1) in (u, v),
// wound the other way on negative faces).
template <int kFace>
void EmitMerged(Out& out, const int cell[3], int w, int h, FaceKey key) {
  using F = Face<kFace>;
  const float plane = static_cast<float>(cell[F::a]) + 0.5f * static_cast<float>(F::sign);
  const float u0 = static_cast<float>(cell[F::u]) - 0.5f, v0 = static_cast<float>(cell[F::v]) - 0.5f;
  const float u1 = u0 + static_cast<float>(w), v1 = v0 + static_cast<float>(h);
  const std::uint32_t ao = AoOf(key);
  MeshVertex* out4 = out.Reserve(4);
  // A vertex is written as three words built in registers: the normal,
  // colour, light, tile and torch light are the same in all four, bytes
  // 16-23 (colour, light, tile, torch light, a zero look) straight from the
  // key.
  static_assert(std::endian::native == std::endian::little && sizeof(MeshVertex) == 24);
  const std::uint64_t normal = std::uint64_t{static_cast<std::uint8_t>(F::n[0])} |
                               std::uint64_t{static_cast<std::uint8_t>(F::n[1])} << 8 |
                               std::uint64_t{static_cast<std::uint8_t>(F::n[2])} << 16;
  const std::uint64_t tail = key & kVertexBytes;
  auto put = [&](int slot, int k, float cu, float cv) {
    float pos[3];
    pos[F::a] = plane;
    pos[F::u] = cu;
    pos[F::v] = cv;
    const std::uint64_t shade = std::uint64_t{(ao >> (2 * k)) & 3u} << 24;
    const std::uint64_t w0 = std::uint64_t{engine::compat::BitCast<std::uint32_t>(pos[0])} |
                             std::uint64_t{engine::compat::BitCast<std::uint32_t>(pos[1])} << 32;
    const std::uint64_t w1 = std::uint64_t{engine::compat::BitCast<std::uint32_t>(pos[2])} | (normal | shade) << 32;
    // Three separate word stores: one copy of all three would go through the
    // stack and stall on reading back what was just stored.
    auto* to = reinterpret_cast<unsigned char*>(&out4[slot]);
    std::memcpy(to, &w0, 8);
    std::memcpy(to + 8, &w1, 8);
    std::memcpy(to + 16, &tail, 8);
  };
  put(0, 0, u0, v0);
  if constexpr (F::sign > 0) {
    put(1, 1, u1, v0);
    put(2, 2, u1, v1);
    put(3, 3, u0, v1);
  } else {
    put(1, 3, u0, v1);
    put(2, 2, u1, v1);
    put(3, 1, u1, v0);
  }
  out.used += 4;
}

struct Scratch {
  Grid grid;
  Out out[5];                          // by MeshKind
  std::vector<FaceKey> keys;           // of the slice, j * n[u] + i
  std::vector<std::uint64_t> pending;  // of the slice, row j: bit i
  ChunkMesh extras;                    // cutouts and torches, through the shared emitters
};

template <int kFace>
void MeshFace(Scratch& s, bool merge) {
  using F = Face<kFace>;
  constexpr int a = F::a, u = F::u, v = F::v, sign = F::sign;
  Grid& g = s.grid;
  const std::size_t is[3] = {1, static_cast<std::size_t>(g.n[0] * g.n[2]), static_cast<std::size_t>(g.n[0])};
  const std::size_t ps[3] = {1, static_cast<std::size_t>(g.p[0] * g.p[2]), static_cast<std::size_t>(g.p[0])};
  const int nu = g.n[u], nv = g.n[v], pv = g.p[v];
  const std::uint64_t inner = ((std::uint64_t{1} << nu) - 1) << 1;
  const std::uint64_t* opaque = g.rows[kOpaque][u].data();
  const std::uint64_t* trans = g.rows[kTransparent][u].data();
  const std::uint64_t* water = g.rows[kWater][u].data();
  const bool anyTrans = g.any[kTransparent], anyWater = g.any[kWater];
  const std::uint32_t* colours = kFace == 2 ? g.top.data() : g.side.data();
  const std::uint8_t* light = g.light.data();
  const std::uint8_t* torchLight = g.torchLight.data();
  const std::uint8_t* tileSets = g.tileSet.data();
  const std::uint8_t* const tileOfSet = FaceTileTable()[kFace].data();
  const std::uint16_t* types = g.type.data();
  s.keys.resize(static_cast<std::size_t>(nu) * static_cast<std::size_t>(nv));
  s.pending.resize(static_cast<std::size_t>(nv));
  FaceKey* const allKeys = s.keys.data();
  std::uint64_t* const pending = s.pending.data();
  std::uint64_t opaqueFaces[kMaxBitmaskSide], waterFaces[kMaxBitmaskSide], transFaces[kMaxBitmaskSide];
  for (int sl = 0; sl < g.n[a]; ++sl) {
    const std::uint64_t* const opaqueHere = opaque + (sl + 1) * pv + 1;
    const std::uint64_t* const opaqueFront = opaque + (sl + 1 + sign) * pv + 1;
    // The faces of the slice that show, row by row, in straight loops the
    // compiler turns into vector code.
    std::uint64_t anyFace = 0;
    for (int j = 0; j < nv; ++j) {
      opaqueFaces[j] = opaqueHere[j] & ~opaqueFront[j] & inner;
      anyFace |= opaqueFaces[j];
    }
    if (anyWater) {
      const std::uint64_t* const here = water + (sl + 1) * pv + 1;
      const std::uint64_t* const ahead = water + (sl + 1 + sign) * pv + 1;
      for (int j = 0; j < nv; ++j) {
        waterFaces[j] = here[j] & ~(opaqueFront[j] | ahead[j]) & inner;
        anyFace |= waterFaces[j];
      }
    }
    if (anyTrans) {
      const std::uint64_t* const here = trans + (sl + 1) * pv + 1;
      const std::uint64_t* const ahead = trans + (sl + 1 + sign) * pv + 1;
      for (int j = 0; j < nv; ++j) {
        transFaces[j] = here[j] & ~opaqueFront[j] & inner;
        // Glass against glass of the same type shows no face between them.
        for (std::uint64_t both = transFaces[j] & ahead[j]; both; both &= both - 1) {
          const int bit = std::countr_zero(both);
          const std::size_t at = static_cast<std::size_t>(sl + 1) * ps[a] + static_cast<std::size_t>(bit) * ps[u] +
                                 static_cast<std::size_t>(j + 1) * ps[v];
          const std::size_t next = sign > 0 ? at + ps[a] : at - ps[a];
          if (types[at] == types[next]) transFaces[j] &= ~(std::uint64_t{1} << bit);
        }
        anyFace |= transFaces[j];
      }
    }
    if (!anyFace) continue;
    const bool fromChunk = g.center != nullptr;
    // The cells in front of the slice: the chunk's own, the neighbour's
    // across the face (its cells at the wrapped coordinate), or none: a
    // missing chunk is empty and fully lit.
    const bool frontInside = sl + sign >= 0 && sl + sign < g.n[a];
    const Chunk* frontChunk = fromChunk ? (frontInside ? g.center : g.beside[kFace]) : nullptr;
    const bool frontMissing = fromChunk && !frontChunk;
    // Beside the keys, which faces have the key of the face before them in
    // the row (sameLeft) and of the face below them in the slice (sameUp):
    // equal keys chain, so runs of these bits are runs of one key.
    std::uint64_t sameLeft[kMaxBitmaskSide], sameUp[kMaxBitmaskSide];
    for (int j = 0; j < nv; ++j) {
      const std::uint64_t water_j = anyWater ? waterFaces[j] : 0, trans_j = anyTrans ? transFaces[j] : 0;
      const std::uint64_t shown = opaqueFaces[j] | water_j | trans_j;
      pending[j] = shown >> 1;
      sameLeft[j] = sameUp[j] = 0;
      if (!shown) continue;
      const std::uint64_t below = j > 0 ? pending[j - 1] : 0;
      const FaceKey* belowKeys = allKeys + static_cast<std::size_t>(j > 0 ? j - 1 : 0) * static_cast<std::size_t>(nu);
      std::uint64_t left = 0, up = 0;
      FaceKey previous = 0;
      int previousAt = -2;
      // The merge key of each face that shows.
      const std::uint64_t r0 = opaqueFront[j - 1], r1 = opaqueFront[j], r2 = opaqueFront[j + 1];
      const std::size_t rowColour = static_cast<std::size_t>(sl) * is[a] + static_cast<std::size_t>(j) * is[v];
      const std::size_t rowLight =
          static_cast<std::size_t>(sl + 1 + sign) * ps[a] + static_cast<std::size_t>(j + 1) * ps[v] + ps[u];
      const int rowFront =
          ((sl + sign + kChunkSize) % kChunkSize) * static_cast<int>(is[a]) + j * static_cast<int>(is[v]);
      FaceKey* keys = allKeys + static_cast<std::size_t>(j) * static_cast<std::size_t>(nu);
      for (std::uint64_t bits = shown >> 1; bits; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        // The classes are exclusive: Opaque 1, Transparent 2, Water 4.
        static_assert(static_cast<int>(MeshKind::Opaque) == 1 && static_cast<int>(MeshKind::Transparent) == 2 &&
                      static_cast<int>(MeshKind::Water) == 4);
        const FaceKey kind = 2 - ((opaqueFaces[j] >> (i + 1)) & 1u) + 2 * ((water_j >> (i + 1)) & 1u);
        const std::size_t around = ((r0 >> i) & 7u) | ((r1 >> i) & 7u) << 3 | ((r2 >> i) & 7u) << 6;
        // The light in front: sun and torch together, and the torch alone.
        FaceKey frontLight;
        if (frontChunk) {
          const StoredCell front = ReadStored(*frontChunk, rowFront + i * static_cast<int>(is[u]));
          frontLight = FaceKey{front.light} << 32 | FaceKey{front.torchLight} << kTorchShift;
        } else if (frontMissing) {
          frontLight = FaceKey{15} << 32;
        } else {
          const std::size_t at = rowLight + static_cast<std::size_t>(i) * ps[u];
          frontLight = FaceKey{light[at]} << 32 | FaceKey{torchLight[at]} << kTorchShift;
        }
        const std::size_t self = rowColour + static_cast<std::size_t>(i) * is[u];
        const FaceKey look = fromChunk ? g.StoredFace(static_cast<int>(self), kFace)
                                       : FaceKey{colours[self]} | FaceKey{tileOfSet[tileSets[self]]} << kTileShift;
        const FaceKey key = look | frontLight | kind << kKindShift | FaceKey{kAoTable[around]} << kAoShift;
        keys[i] = key;
        left |= std::uint64_t{previousAt == i - 1 && previous == key} << i;
        up |= std::uint64_t{((below >> i) & 1u) != 0 && belowKeys[i] == key} << i;
        previous = key;
        previousAt = i;
      }
      sameLeft[j] = left;
      sameUp[j] = up;
    }
    // Merge by runs: at the first face still pending, widen along u while
    // the keys match, then take whole rows along v.
    for (int j = 0; j < nv; ++j) {
      std::uint64_t row = pending[j];
      const FaceKey* keys = allKeys + static_cast<std::size_t>(j) * static_cast<std::size_t>(nu);
      while (row) {
        const int i = std::countr_zero(row);
        const FaceKey key = keys[i];
        int w = 1, h = 1;
        if (merge && UniformAo(AoOf(key))) {
          w += std::countr_one((row & sameLeft[j]) >> (i + 1));
          const std::uint64_t span = ((std::uint64_t{1} << w) - 1) << i;
          // A row above continues the quad when the whole span is pending
          // there and each face has the key of the one below it.
          while (j + h < nv && (pending[j + h] & sameUp[j + h] & span) == span) ++h;
          for (int y = 1; y < h; ++y) pending[j + y] &= ~span;
          row &= ~span;
        } else {
          row &= row - 1;
        }
        int cell[3];
        cell[a] = sl, cell[u] = i, cell[v] = j;
        EmitMerged<kFace>(s.out[KindOfKey(key)], cell, w, h, key);
      }
    }
  }
}

void MeshFacesOf(Scratch& s, bool merge) {
  for (Out& o : s.out) o.used = 0;
  MeshFace<0>(s, merge);
  MeshFace<1>(s, merge);
  MeshFace<2>(s, merge);
  MeshFace<3>(s, merge);
  MeshFace<4>(s, merge);
  MeshFace<5>(s, merge);
}

ChunkMesh Finish(Scratch& s) {
  Grid& g = s.grid;
  for (SubMesh* sub : {&s.extras.opaque, &s.extras.cutout}) sub->vertices.clear();
  for (int index : g.cutouts) {
    const int nxz = g.n[0] * g.n[2];
    const glm::ivec3 p(index % g.n[0], index / nxz, (index % nxz) / g.n[0]);
    MeshCell cell;
    cell.kind = MeshKind::Cutout;
    if (g.center) {
      const StoredCell stored = ReadStored(*g.center, index);
      cell.side = Color32::FromPacked(static_cast<std::uint32_t>(g.StoredFace(index, 0)));
      cell.light = stored.light;
      cell.torchLight = stored.torchLight;
      cell.tiles = g.looks[std::min<std::size_t>(stored.type, g.unknownType)].tileSet;
    } else {
      const std::size_t at = g.Padded(p.x + 1, p.y + 1, p.z + 1);
      cell.side = Color32::FromPacked(g.side[static_cast<std::size_t>(index)]);
      cell.light = g.light[at];
      cell.torchLight = g.torchLight[at];
      cell.tiles = g.tileSet[static_cast<std::size_t>(index)];
    }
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
  if (largest > kMaxBitmaskSide || std::min({vol.sizeX(), vol.sizeY(), vol.sizeZ()}) <= 0) return MeshGreedyByCell(vol);
  Scratch& s = ThreadScratch();
  GatherVolume(vol, s.grid);
  MeshFacesOf(s, true);
  return Finish(s);
}

}  // namespace voxel
