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
// grown along v), so both give the same quads in the same order.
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
#include "voxel/chunk_rim.h"
#include "voxel/greedy_by_cell_mesher.h"
#include "voxel/mesh_faces.h"
#include "voxel/voxel_map.h"

namespace voxel {
namespace {

// Cell classes with a mask set of their own.
enum Class : int { kOpaque, kTransparent, kWater, kClasses };
// The rim's rows come in the chunks' face masks' order.
static_assert(int{kOpaque} == int{ChunkFaceMasks::kOpaque} && int{kTransparent} == int{ChunkFaceMasks::kTransparent} &&
              int{kWater} == int{ChunkFaceMasks::kWater} && int{kClasses} == int{ChunkFaceMasks::kClasses});

// A chunk's row of 16 cells along x as one word of four 16-bit lanes, one
// per class and the cutouts in the last: bit 16 * lane + x. Built from the
// cells' palette indices by or-ing in each look's lane bit, so a row costs
// sixteen loads and no branch; a lane shifted up by one is the class's mask
// row in padded coordinates.
using PackedRow = std::uint64_t;
static_assert(kChunkSize == 16, "a packed row holds 16 cells a lane");
constexpr int kCutoutLane = 3;
constexpr std::uint64_t kLane = 0xFFFF;
constexpr std::uint64_t LaneBit(MeshKind kind) {
  switch (kind) {
    case MeshKind::Opaque:
      return std::uint64_t{1} << (16 * kOpaque);
    case MeshKind::Transparent:
      return std::uint64_t{1} << (16 * kTransparent);
    case MeshKind::Water:
      return std::uint64_t{1} << (16 * kWater);
    case MeshKind::Cutout:
      return std::uint64_t{1} << (16 * kCutoutLane);
    case MeshKind::Empty:
      break;
  }
  return 0;
}
constexpr std::uint64_t Lane(PackedRow row, int lane) { return (row >> (16 * lane)) & kLane; }

// Two rows side by side in one 128-bit vector (the compiler's vector
// extension: SSE2 on baseline x86-64, WebAssembly's SIMD where built with it,
// else split back into scalars). The transposes and a slice's row passes run
// on such pairs: half the steps, and a transpose's sixteen words are eight
// values to hold at once rather than sixteen. Rows are written and read back
// as the same pairs: a 16-byte read of a row pair that was written as two
// separate 8-byte words has to wait for both writes to land.
using RowPair = std::uint64_t __attribute__((vector_size(16)));
inline RowPair LoadPair(const std::uint64_t* at) {
  RowPair r;
  std::memcpy(&r, at, sizeof r);
  return r;
}
inline void StorePair(std::uint64_t* at, RowPair r) { std::memcpy(at, &r, sizeof r); }

// Trades word k's high half-blocks with word k + kBlock's low ones, for the
// two words of lo against those of hi; the mask keeps every shift inside its
// lane.
template <int kBlock, std::uint64_t kLow>
inline void SwapBlocks(RowPair& lo, RowPair& hi) {
  const RowPair t = ((lo >> kBlock) ^ hi) & kLow;
  lo ^= t << kBlock;
  hi ^= t;
}

// Transposes the 16 x 16 bit matrix in each lane of the words at once, word
// k in m[k / 2][k % 2]: bit x of word k goes to bit k of word x. Blocks of
// 8, 4, 2 and 1 bits swap across the diagonal in turn. The single bits swap
// between the two words of a pair, so those pairs are dealt apart first
// (even words in one vector, odd in the other) and back after.
inline void TransposeLanes(RowPair m[8]) {
  for (int i = 0; i < 4; ++i) SwapBlocks<8, 0x00FF00FF00FF00FFull>(m[i], m[i + 4]);
  for (int i : {0, 1, 4, 5}) SwapBlocks<4, 0x0F0F0F0F0F0F0F0Full>(m[i], m[i + 2]);
  for (int i = 0; i < 8; i += 2) SwapBlocks<2, 0x3333333333333333ull>(m[i], m[i + 1]);
  for (int i = 0; i < 8; i += 2) {
    RowPair even = __builtin_shufflevector(m[i], m[i + 1], 0, 2), odd = __builtin_shufflevector(m[i], m[i + 1], 1, 3);
    SwapBlocks<1, 0x5555555555555555ull>(even, odd);
    m[i] = __builtin_shufflevector(even, odd, 0, 2);
    m[i + 1] = __builtin_shufflevector(even, odd, 1, 3);
  }
}

// A face's merge key: faces merge only when their keys are equal. Its bytes
// are laid out as a packed quad's colour and lit words (mesh.h), so that a
// quad takes them straight from the key: bits 0-31 colour, 32-39 light,
// 40-44 tile, 48-55 torch light, and the four corner shades, two bits each,
// corner k at 56 + 2k. The tile's byte has room above it for the MeshKind
// (1, 2 or 4, bits 45-47), which picks the submesh. The word is full.
using FaceKey = std::uint64_t;
constexpr int kLightShift = 32, kTileShift = 40, kKindShift = 45, kTorchShift = 48, kAoShift = 56;
static_assert(kTileCount <= 1 << (kKindShift - kTileShift), "a tile must fit below the kind bits");
static_assert(offsetof(PackedQuad, color) == 8 && offsetof(PackedQuad, lit) == 12);
static_assert(PackLit(1, 0, 0, 0) == 1u << (kLightShift - 32) && PackLit(0, 1, 0, 0) == 1u << (kTileShift - 32) &&
              PackLit(0, 0, 1, 0) == 1u << (kTorchShift - 32) && PackLit(0, 0, 0, 1) == 1u << (kAoShift - 32));
// The key's bytes a packed quad keeps as its colour and lit words: all but the kind.
constexpr FaceKey kQuadBytes = ~(FaceKey{7} << kKindShift);
constexpr int KindOfKey(FaceKey k) { return static_cast<int>(k >> kKindShift) & 7; }
constexpr bool UniformAo(std::uint32_t ao) { return (ao & 3u) * 0x55u == ao; }
// The light in front of a face as key bits, from a light byte (sunlight
// high nibble, torch light low): the brighter of the two, and the torch
// light alone.
constexpr FaceKey LightKey(std::uint8_t lit) {
  const FaceKey sun = lit >> 4, torch = lit & 0x0Fu;
  return (sun > torch ? sun : torch) << kLightShift | torch << kTorchShift;
}
// The same for every light byte, looked up per face.
constexpr std::array<FaceKey, 256> kLightKeys = [] {
  std::array<FaceKey, 256> table{};
  for (int lit = 0; lit < 256; ++lit) table[static_cast<std::size_t>(lit)] = LightKey(static_cast<std::uint8_t>(lit));
  return table;
}();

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
// The shades as merge key bits, with bit 32 set where all four corners are
// alike, so that one lookup also says whether the face may merge: the key
// takes the shades with one mask, and a chunk's row of joins takes bit 32
// as its "evenly shaded" lane with the shades left above its lanes.
constexpr int kEvenShadeBit = 32;
constexpr FaceKey kAoBits = FaceKey{0xFF} << kAoShift;
constexpr std::array<std::uint64_t, 512> kAoAndEven = [] {
  std::array<std::uint64_t, 512> table{};
  for (std::size_t n = 0; n < 512; ++n)
    table[n] = FaceKey{kAoTable[n]} << kAoShift | std::uint64_t{UniformAo(kAoTable[n])} << kEvenShadeBit;
  return table;
}();

// What one voxel type gives a cell: its class for meshing, and by face its
// colour and tile as merge key bits.
struct TypeLook {
  MeshKind kind;
  std::uint8_t tileSet;
  std::uint32_t side, top;  // packed colours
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
  const Chunk* beside[6] = {};  // its neighbours across each face (face order), or null
  // The chunk's cells as palette indices (all zero for a chunk of one look),
  // and by palette index what a look gives a face: its merge key's colour,
  // tile and kind bits, face by face (lookKeys[face * lookCount + look]), and
  // its type's tile set.
  const std::uint16_t* cellLooks = nullptr;
  std::size_t lookCount = 0;
  std::vector<FaceKey> lookKeys;
  std::vector<std::uint8_t> lookTileSet;
  std::vector<PackedRow> lookLane;  // LaneBit of the look's class; 0 for no block
  std::vector<std::uint16_t> lookType;
  // Whether all transparent cells (the rim's too) may be of one type: then
  // glass meets only glass of its own type, and no face between two
  // transparent cells shows. A volume never says so.
  bool oneTransparentType = false;
  std::uint16_t transparentType = 0;
  bool anyTransparentType = false;
  void SeeTransparentType(std::uint16_t t) {
    if (!anyTransparentType) transparentType = t, anyTransparentType = true;
    oneTransparentType = oneTransparentType && t == transparentType;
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
    cellLooks = nullptr;
    lookCount = 0;
    oneTransparentType = false;
    anyTransparentType = false;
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

// The type table of a registry: index by type, the last entry for types the
// registry does not know (meshed as plain opaque cubes, as MakeMeshCell
// does). Made again only when the meshing asks with another registry or one
// that grew: the faces' keys are made for the palette's looks alone, by
// LookUpPalette.
struct TypeTable {
  std::uint64_t key = 0;
  std::vector<TypeLook> looks;
  std::vector<MeshKind> kinds;  // the looks' kinds again, for the rim
  RimTypes Rim() const { return {key, kinds.data(), kinds.size()}; }
};
const TypeTable& TypesOf(const VoxelDefinitions& types) {
  thread_local TypeTable table;
  const std::uint64_t key = types.revision();
  if (table.key == key) return table;
  table.key = key;
  table.looks.resize(types.Count() + 1);
  table.kinds.resize(types.Count() + 1);
  for (std::size_t i = 0; i <= types.Count(); ++i) {
    const VoxelDefinition* def = i < types.Count() ? types.Get(static_cast<std::uint16_t>(i)) : nullptr;
    table.looks[i] = {KindOf(def), def ? def->tiles : std::uint8_t{0}, (def ? def->color : kWhite).Packed(),
                      (def ? def->topColor : kWhite).Packed()};
    table.kinds[i] = table.looks[i].kind;
  }
  return table;
}

// What each look of the chunk's palette gives its cells, asked once per look
// rather than once per cell or face: a chunk has a handful of looks, a
// house's colours a few hundred at most.
void LookUpPalette(const Chunk& chunk, const TypeTable& typeLooks, Grid& g) {
  const std::vector<VoxelLook>& palette = chunk.looks();
  const std::size_t n = palette.size(), unknown = typeLooks.looks.size() - 1;
  const FaceTiles& faceTiles = FaceTileTable();
  g.lookCount = n;
  g.lookKeys.resize(6 * n);
  g.lookTileSet.resize(n);
  g.lookLane.resize(n);
  g.lookType.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const VoxelLook& look = palette[k];
    const TypeLook& type = typeLooks.looks[std::min<std::size_t>(look.typeIndex, unknown)];
    const bool solid = look.hasContent == static_cast<std::uint8_t>(VoxelContent::Solid);
    g.lookLane[k] = solid ? LaneBit(type.kind) : 0;
    if (solid && type.kind == MeshKind::Transparent) g.SeeTransparentType(look.typeIndex);
    g.lookType[k] = look.typeIndex;
    g.lookTileSet[k] = type.tileSet;
    // Most voxels are untinted, and white leaves a colour as it is.
    const bool tinted = !(look.color == kWhite);
    for (int f = 0; f < 6; ++f) {
      FaceKey key = FaceKey{f == 2 ? type.top : type.side} |
                    FaceKey{faceTiles[static_cast<std::size_t>(f)][type.tileSet]} << kTileShift |
                    FaceKey{static_cast<std::uint8_t>(type.kind)} << kKindShift;
      if (tinted) {
        const Color32 colour = Color32::FromPacked(static_cast<std::uint32_t>(key));
        key = (key & ~FaceKey{0xFFFFFFFFu}) | Multiply(colour, look.color).Packed();
      }
      g.lookKeys[static_cast<std::size_t>(f) * n + k] = key;
    }
  }
}

// Palette indices for a chunk of one look, which keeps none.
constexpr std::uint16_t kAllLookZero[kChunkVoxels] = {};

// Palettes up to this size pack their rows from a table of shifted lane bits.
constexpr std::size_t kShiftedLooks = 16;

// The chunk's rows along x as packed rows, [y][z]; `mixed` packs a row of
// more than one look from its 16 palette indices.
template <typename Mixed>
inline void PackRows(const std::uint16_t* cells, const PackedRow* lane, PackedRow (&packed)[kChunkSize][kChunkSize],
                     Mixed mixed) {
  for (int row = 0; row < kChunkSize * kChunkSize; ++row) {
    const std::uint16_t* const at = cells + row * kChunkSize;
    // Most rows are one look (air, rock): their 32 bytes as two vectors
    // all equal to the first index repeated.
    RowPair lo, hi;
    std::memcpy(&lo, at, sizeof lo), std::memcpy(&hi, at + 8, sizeof hi);
    const std::uint64_t repeated = std::uint64_t{at[0]} * 0x0001000100010001ull;
    const RowPair first = {repeated, repeated};
    const RowPair differ = (lo ^ first) | (hi ^ first);
    packed[row / kChunkSize][row % kChunkSize] = (differ[0] | differ[1]) == 0 ? lane[at[0]] * kLane : mixed(at);
  }
}

// The rest of the rim from the chunks around (chunk_rim.h) into the grid.
void GatherBorder(const VoxelMap& map, const Chunk& chunk, const TypeTable& types, const RimFaces& faces, Grid& g) {
  RimTarget rim;
  for (int c = 0; c < kClasses; ++c)
    for (int u = 0; u < 3; ++u) rim.rows[c][u] = g.rows[c][u].data();
  rim.types = g.type.data();
  GatherRim(map, chunk, types.Rim(), faces, rim);
  std::copy(std::begin(faces.beside), std::end(faces.beside), std::begin(g.beside));
  if (rim.anyTransparent) {
    g.SeeTransparentType(rim.transparentType);
    g.oneTransparentType = g.oneTransparentType && rim.oneTransparentType;
  }
}

// Fills the grid from the chunk and the rim of the 26 chunks around it (or
// none, `withRim` false: the benchmarks' measure of the rim); false when the
// chunk has nothing to mesh (no block, no torch, or rock buried in rock).
bool GatherChunk(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk, Grid& g, bool withRim = true) {
  const std::uint16_t* const cells = chunk.lookIndices();
  // Open sky: nothing to mesh, nothing to gather.
  if (!cells && chunk.looks()[0].hasContent != static_cast<std::uint8_t>(VoxelContent::Solid) &&
      chunk.torches().empty())
    return false;
  const TypeTable& typeLooks = TypesOf(types);
  if (IsBuried(chunk, typeLooks.Rim())) return false;
  g.Reset(kChunkSize, kChunkSize, kChunkSize);
  g.center = &chunk;
  g.oneTransparentType = true;
  LookUpPalette(chunk, typeLooks, g);
  g.cellLooks = cells ? cells : kAllLookZero;

  constexpr int P = kChunkSize + 2;
  std::uint64_t* rows[kClasses][3];
  for (int c = 0; c < kClasses; ++c)
    for (int u = 0; u < 3; ++u) rows[c][u] = g.rows[c][u].data();
  std::uint16_t* const type = g.type.data();
  const PackedRow* const lane = g.lookLane.data();

  // The chunk's rows along x, [y][z], in storage order.
  alignas(16) PackedRow packed[kChunkSize][kChunkSize];
  PackedRow seen = 0;
  if (!cells) {
    std::fill(&packed[0][0], &packed[0][0] + kChunkSize * kChunkSize, lane[0] * kLane);
  } else if (g.lookCount <= kShiftedLooks) {
    // A small palette (a house's chunk has a handful of looks): each look's
    // lane bit stored ready shifted to every x, [x][look], so that a mixed
    // row's cell is one load or-ed in at a fixed offset for its x instead of
    // a lookup, a shift and an or.
    PackedRow shifted[kChunkSize][kShiftedLooks];
    for (int x = 0; x < kChunkSize; ++x)
      for (std::size_t k = 0; k < g.lookCount; ++k) shifted[x][k] = lane[k] << x;
    PackRows(cells, lane, packed, [&](const std::uint16_t* at) {
      PackedRow r = 0;
      for (int x = 0; x < kChunkSize; ++x) r |= shifted[x][at[x]];
      return r;
    });
  } else {
    PackRows(cells, lane, packed, [&](const std::uint16_t* at) {
      PackedRow r = 0;
      for (int x = 0; x < kChunkSize; ++x) r |= lane[at[x]] << x;
      return r;
    });
  }
  for (int y = 0; y < kChunkSize; ++y)
    for (int z = 0; z < kChunkSize; ++z) seen |= packed[y][z];
  const Cell origin = chunk.origin();
  for (const TorchInstance& t : chunk.torches()) g.torches.push_back({t.cell - origin, t.normal});
  if (!seen && g.torches.empty()) return false;
  for (int c = 0; c < kClasses; ++c) g.any[c] = Lane(seen, c) != 0;

  // The faces of the chunks around. Where one is opaque all over, each of
  // the chunk's rows across it takes the same border bit (0 for the face on
  // the low side, 17 for the high), set here as the row is written; the
  // rest of the rim comes after.
  thread_local RimFaces faces;
  if (withRim)
    TakeRimFaces(chunk, typeLooks.Rim(), faces);
  else
    faces = RimFaces{};
  auto rockBits = [&](int low, int high) {
    return std::uint64_t{faces.opaque[low]} | std::uint64_t{faces.opaque[high]} << (kChunkSize + 1);
  };

  // The rows along x (faces 1 and 0 across x).
  const std::uint64_t rockX = rockBits(1, 0);
  for (int y = 0; y < kChunkSize; ++y)
    for (int z = 0; z < kChunkSize; ++z) {
      const PackedRow r = packed[y][z];
      if (!(r | rockX)) continue;
      const int Y = y + 1, Z = z + 1, rowStart = (y * kChunkSize + z) * kChunkSize;
      rows[kOpaque][0][Z * P + Y] = Lane(r, kOpaque) << 1 | rockX;
      if (!r) continue;
      for (int c = kOpaque + 1; c < kClasses; ++c) rows[c][0][Z * P + Y] = Lane(r, c) << 1;
      // Glass against glass compares types; the cutouts are meshed apart.
      for (std::uint64_t bits = Lane(r, kTransparent); bits; bits &= bits - 1) {
        const int x = std::countr_zero(bits);
        type[(Y * P + Z) * P + x + 1] = g.lookType[g.cellLooks[rowStart + x]];
      }
      for (std::uint64_t bits = Lane(r, kCutoutLane); bits; bits &= bits - 1)
        g.cutouts.push_back(rowStart + std::countr_zero(bits));
    }

  // The rows along z and along y: each layer of x rows transposed, all
  // classes at once.
  RowPair m[kChunkSize / 2];
  auto any = [&m] {
    RowPair layer = m[0];
    for (int i = 1; i < kChunkSize / 2; ++i) layer |= m[i];
    return (layer[0] | layer[1]) != 0;
  };
  // Along z (faces 5 and 4 across z).
  const std::uint64_t rockZ = rockBits(5, 4);
  for (int y = 0; y < kChunkSize; ++y) {
    std::memcpy(m, packed[y], sizeof m);
    const bool inLayer = any();
    if (!inLayer && !rockZ) continue;
    if (inLayer) TransposeLanes(m);  // m[x / 2][x % 2]: bit z
    // Rows x and x + 1 are neighbours here: one store a pair.
    for (int i = 0; i < kChunkSize / 2; ++i)
      for (int c = 0; c < kClasses; ++c) {
        const RowPair out = ((m[i] >> (16 * c)) & kLane) << 1 | (c == kOpaque ? rockZ : 0);
        StorePair(&rows[c][2][(y + 1) * P + 2 * i + 1], out);
      }
  }
  // Along y (faces 3 and 2 across y).
  const std::uint64_t rockY = rockBits(3, 2);
  for (int z = 0; z < kChunkSize; ++z) {
    for (int i = 0; i < kChunkSize / 2; ++i) m[i] = RowPair{packed[2 * i][z], packed[2 * i + 1][z]};
    const bool inLayer = any();
    if (!inLayer && !rockY) continue;
    if (inLayer) TransposeLanes(m);  // m[x / 2][x % 2]: bit y
    for (int i = 0; i < kChunkSize / 2; ++i)
      for (int c = 0; c < kClasses; ++c) {
        const RowPair out = ((m[i] >> (16 * c)) & kLane) << 1 | (c == kOpaque ? rockY : 0);
        rows[c][1][(2 * i + 1) * P + z + 1] = out[0];
        rows[c][1][(2 * i + 2) * P + z + 1] = out[1];
      }
  }

  if (withRim) GatherBorder(map, chunk, typeLooks, faces, g);
  return true;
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

// A merged rectangle of w x h faces whose first cell is `cell`: the merge
// pass records them, and they are written out as packed quads once each
// submesh's size is known, straight into the mesh the caller keeps.
// Its place is one word, a byte each: the cell's interior coordinates
// (below kMaxBitmaskSide) x, y and z, then w and h. The word is put
// together with shifts and stored whole, not field by field: a record
// built a byte at a time in memory and then copied whole has to wait for
// every byte's write before the copy can read it.
struct Quad {
  FaceKey key;
  std::uint64_t place;
  static constexpr std::uint64_t Place(int x, int y, int z, int w, int h) {
    return static_cast<std::uint64_t>(x) | static_cast<std::uint64_t>(y) << 8 | static_cast<std::uint64_t>(z) << 16 |
           static_cast<std::uint64_t>(w) << 24 | static_cast<std::uint64_t>(h) << 32;
  }
  int Cell(int axis) const { return static_cast<int>(place >> (8 * axis)) & 0xFF; }
  int W() const { return static_cast<int>(place >> 24) & 0xFF; }
  int H() const { return static_cast<int>(place >> 32) & 0xFF; }
};
// By MeshKind, then by face direction.
using QuadLists = std::array<std::array<std::vector<Quad>, 6>, 5>;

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

// The quads of one face direction as the cell-by-cell mesher writes them,
// packed (mesh.h), appended to `out`, whose capacity has room for them.
template <int kFace>
void EmitQuads(const std::vector<Quad>& quads, std::vector<PackedQuad>& out) {
  // The packed quad's colour and lit words are the key's, the kind left out.
  static_assert(std::endian::native == std::endian::little && sizeof(PackedQuad) == 16);
  constexpr std::uint64_t face = PackShape(0, 0, kFace);
  for (const Quad& q : quads) {
    const std::uint64_t p = q.place;
    const std::uint64_t place = (p & 0xFF) | (p >> 8 & 0xFF) << 10 | (p >> 16 & 0xFF) << 20;
    const std::uint64_t shape = (p >> 24 & 0xFF) | (p >> 32 & 0xFF) << 10 | face;
    const std::uint64_t words[2] = {place | shape << 32, q.key & kQuadBytes};
    PackedQuad quad;
    std::memcpy(&quad, words, sizeof quad);
    out.push_back(quad);
  }
}

struct Scratch {
  Grid grid;
  QuadLists quads;
  std::vector<FaceKey> keys;           // of the slice, by row (the layout is SliceKeys's)
  std::vector<std::uint64_t> pending;  // of the slice, row j: bit i
  ChunkMesh extras;                    // cutouts and torches, through the shared emitters
};

// The steps of a face direction's pass below are functions of their own,
// always inlined into the pass: it stays one loop over the slices, whose
// steps hand each other their rows in local arrays.

// What a face direction's pass reads of the grid, taken once: the sizes
// along its axes, the strides of the interior and the padded arrays, and
// the rows along u of each cell class.
// kChunk: the grid holds a chunk, whose sizes are known here, so that its
// strides fold into the code; otherwise a volume of any size.
template <int kFace, bool kChunk>
struct FacePass {
  using F = Face<kFace>;
  static constexpr int a = F::a, u = F::u, v = F::v, sign = F::sign;

  explicit FacePass(const Grid& grid) : g(grid) {}

  const Grid& g;
  const int n[3] = {kChunk ? kChunkSize : g.n[0], kChunk ? kChunkSize : g.n[1], kChunk ? kChunkSize : g.n[2]};
  const int p[3] = {n[0] + 2, n[1] + 2, n[2] + 2};
  const std::size_t is[3] = {1, static_cast<std::size_t>(n[0] * n[2]), static_cast<std::size_t>(n[0])};
  const std::size_t ps[3] = {1, static_cast<std::size_t>(p[0] * p[2]), static_cast<std::size_t>(p[0])};
  const int nu = n[u], nv = n[v], pv = p[v];
  // Rows go two at a time; an odd last pair reads the border row and keeps none of it.
  const int pairs = (nv + 1) / 2;
  const std::uint64_t inner = ((std::uint64_t{1} << nu) - 1) << 1;  // a row's interior bits
  const std::uint64_t* const opaque = g.rows[kOpaque][u].data();
  const std::uint64_t* const trans = g.rows[kTransparent][u].data();
  const std::uint64_t* const water = g.rows[kWater][u].data();
  const bool anyTrans = g.any[kTransparent], anyWater = g.any[kWater];
  // Glass of more than one type: glass against glass shows where the types differ.
  const bool checkGlass = anyTrans && !g.oneTransparentType;
  const std::uint16_t* const types = g.type.data();
  // A chunk's cells and the chunk across the face; a chunk's looks as this
  // face's keys by palette index.
  const Chunk* const center = g.center;
  const Chunk* const across = g.beside[kFace];
  const std::uint16_t* const cellLooks = g.cellLooks;
  const FaceKey* const lookKeys = g.lookKeys.data() + static_cast<std::size_t>(kFace) * g.lookCount;
  // A volume's cells: colours and tile sets (interior), light in the padded arrays.
  const std::uint32_t* const colours = kFace == 2 ? g.top.data() : g.side.data();
  const std::uint8_t* const tileSets = g.tileSet.data();
  const std::uint8_t* const tileOfSet = FaceTileTable()[kFace].data();
  const std::uint8_t* const light = g.light.data();
  const std::uint8_t* const torchLight = g.torchLight.data();

  // Slice sl's rows of a class from their first interior cell, and the rows in front of them.
  const std::uint64_t* Here(const std::uint64_t* rows, int sl) const { return rows + (sl + 1) * pv + 1; }
  const std::uint64_t* Ahead(const std::uint64_t* rows, int sl) const { return rows + (sl + 1 + sign) * pv + 1; }
};

// A slice's faces that show, row j: bit i + 1 for the face of the cell at i
// along u. `shown` is the three classes together.
struct SliceFaces {
  std::uint64_t opaque[kMaxBitmaskSide], water[kMaxBitmaskSide], trans[kMaxBitmaskSide];
  std::uint64_t shown[kMaxBitmaskSide];
};

// Fills `faces` with the faces of slice sl that show, two rows at a time;
// false when none does.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline bool FindSliceFaces(const FacePass<kFace, kChunk>& f, int sl, SliceFaces& faces) {
  using P = FacePass<kFace, kChunk>;
  const std::uint64_t* const opaqueHere = f.Here(f.opaque, sl);
  const std::uint64_t* const opaqueFront = f.Ahead(f.opaque, sl);
  const std::uint64_t* const waterHere = f.Here(f.water, sl);
  const std::uint64_t* const waterAhead = f.Ahead(f.water, sl);
  const std::uint64_t* const transHere = f.Here(f.trans, sl);
  const std::uint64_t* const transAhead = f.Ahead(f.trans, sl);
  std::uint64_t glassOnGlass[kMaxBitmaskSide];
  RowPair anyFace2 = {0, 0}, anyGlass2 = {0, 0};
  for (int k = 0; k < f.pairs; ++k) {
    const RowPair keep = 2 * k + 1 < f.nv ? RowPair{f.inner, f.inner} : RowPair{f.inner, 0};
    const RowPair front = LoadPair(opaqueFront + 2 * k);
    const RowPair opaqueShown = LoadPair(opaqueHere + 2 * k) & ~front & keep;
    RowPair any = opaqueShown;
    StorePair(faces.opaque + 2 * k, opaqueShown);
    if (f.anyWater) {
      const RowPair waterShown = LoadPair(waterHere + 2 * k) & ~(front | LoadPair(waterAhead + 2 * k)) & keep;
      StorePair(faces.water + 2 * k, waterShown);
      any |= waterShown;
    }
    if (f.anyTrans) {
      // Of one transparent type, glass never shows against glass; else
      // the pairs of glass cells are sorted out by type below.
      const RowPair here = LoadPair(transHere + 2 * k) & ~front & keep, ahead = LoadPair(transAhead + 2 * k);
      const RowPair transShown = f.checkGlass ? here : here & ~ahead;
      StorePair(faces.trans + 2 * k, transShown);
      if (f.checkGlass) {
        StorePair(glassOnGlass + 2 * k, here & ahead);
        anyGlass2 |= here & ahead;
      }
      any |= transShown;
    }
    StorePair(faces.shown + 2 * k, any);
    anyFace2 |= any;
  }
  // Glass against glass of the same type shows no face between them.
  if ((anyGlass2[0] | anyGlass2[1]) != 0) {
    const std::uint16_t* const types = f.types;
    for (int j = 0; j < f.nv; ++j)
      for (std::uint64_t both = glassOnGlass[j]; both; both &= both - 1) {
        const int bit = std::countr_zero(both);
        const std::size_t at = static_cast<std::size_t>(sl + 1) * f.ps[P::a] +
                               static_cast<std::size_t>(bit) * f.ps[P::u] +
                               static_cast<std::size_t>(j + 1) * f.ps[P::v];
        const std::size_t next = P::sign > 0 ? at + f.ps[P::a] : at - f.ps[P::a];
        if (types[at] == types[next]) faces.trans[j] &= ~(std::uint64_t{1} << bit);
      }
    for (int j = 0; j < f.nv; ++j)
      faces.shown[j] = faces.opaque[j] | (f.anyWater ? faces.water[j] : 0) | faces.trans[j];
  }
  return (anyFace2[0] | anyFace2[1]) != 0;
}

// The faces still to merge, row j: bit i (the shown rows shifted down to
// interior coordinates). Returns the rows that hold any as bits, which the
// later steps walk without a test per row.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline std::uint64_t TakePending(const FacePass<kFace, kChunk>& f, const SliceFaces& faces,
                                                        std::uint64_t* pending) {
  // Row 2k + l's bit comes from lane l shifted by 2k: a row's nonzero test
  // as (x | -x) >> 63, two rows a time, with no branch.
  RowPair rowsWithFaces2 = {0, 0};
  for (int k = 0; k < f.pairs; ++k) {
    const RowPair rows = LoadPair(faces.shown + 2 * k) >> 1;
    StorePair(pending + 2 * k, rows);
    rowsWithFaces2 |= ((rows | -rows) >> 63) << (2 * k);
  }
  return rowsWithFaces2[0] | rowsWithFaces2[1] << 1;
}

// How the faces of a row compare with their neighbours, by bit: the same
// key as the face before in the row (left) and as the face below in the
// slice (up), and corners evenly shaded (even).
struct RowJoins {
  std::uint64_t left = 0, up = 0, even = 0;
};

// Where the light in front of a chunk's slice comes from: the chunk's own
// cells, the neighbour's across the face (its cells at the wrapped
// coordinate), or none: a missing chunk is empty and fully lit. A chunk of
// one light keeps no light bytes; a mask of 0 then sends every index to its
// one light byte.
struct FrontLight {
  const std::uint8_t* bytes;
  std::uint8_t uniform;
  std::size_t mask;
};
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline FrontLight FrontLightOf(const FacePass<kFace, kChunk>& f, int sl) {
  using P = FacePass<kFace, kChunk>;
  const bool frontInside = sl + P::sign >= 0 && sl + P::sign < f.n[P::a];
  static_assert(kChunk, "a volume's light is in its padded arrays");
  const Chunk* const chunk = frontInside ? f.center : f.across;
  const std::uint8_t* const bytes = chunk ? chunk->lightBytes() : nullptr;
  return {bytes, chunk ? chunk->LightByte(0) : std::uint8_t{0xF0}, bytes ? ~std::size_t{0} : 0};
}

// The merge keys of a chunk's row j of faces (the bits of `row`), written to
// `keys`: the light in front (sun and torch together, and the torch alone),
// and the colour, tile and kind from the palette.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline RowJoins ChunkRowKeys(const FacePass<kFace, kChunk>& f, FrontLight front,
                                                    const std::uint8_t* uniformLight, int sl, int j,
                                                    const std::uint64_t* opaqueFront, std::uint64_t row,
                                                    FaceKey* keys) {
  using P = FacePass<kFace, kChunk>;
  static_assert(kChunkSize == 16, "a chunk's row of joins is 16 bits");
  const FaceKey* const belowKeys = keys - (f.nu + 1);
  const std::uint16_t* const rowLooks =
      f.cellLooks + static_cast<std::size_t>(sl) * f.is[P::a] + static_cast<std::size_t>(j) * f.is[P::v];
  const std::size_t rowFront = static_cast<std::size_t>((sl + P::sign + kChunkSize) % kChunkSize) * f.is[P::a] +
                               static_cast<std::size_t>(j) * f.is[P::v];
  const std::uint8_t* const frontRow = front.bytes ? front.bytes + rowFront : uniformLight;
  const std::size_t lightMask = front.mask;
  // A chunk's row is 16 faces, so the row's three kinds of joins fit one
  // word as 16-bit lanes: bit i is equal to the key before, 16 + i equal to
  // the key below, 32 + i evenly shaded. Each face adds its bits with one
  // shift and one or, and the row splits the word once at its end.
  std::uint64_t joined = 0;
  // The three opaque rows in front as one word, 21 bits apart: a face's
  // nine cells in front come from one shift by its bit, not one per row.
  static_assert(kChunkSize + 2 <= 21, "a padded chunk row fits in 21 bits");
  const std::uint64_t rows3 = opaqueFront[j - 1] | opaqueFront[j] << 21 | opaqueFront[j + 1] << 42;
  for (std::uint64_t bits = row; bits; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    const std::uint64_t windows = rows3 >> i;
    const std::size_t around = (windows & 7u) | (windows >> 18 & 0x38u) | (windows >> 36 & 0x1C0u);
    const std::size_t along = static_cast<std::size_t>(i) * f.is[P::u];
    const std::uint64_t shade = kAoAndEven[around];
    const FaceKey key = f.lookKeys[rowLooks[along]] | kLightKeys[frontRow[along & lightMask]] | (shade & kAoBits);
    keys[i] = key;
    // The evenness bit is the third lane's; the shades land past it.
    static_assert(kEvenShadeBit == 32 && kAoShift >= 48);
    joined |= (std::uint64_t{keys[i - 1] == key} | std::uint64_t{belowKeys[i] == key} << 16 | shade) << i;
  }
  return {joined & kLane, joined >> 16 & kLane, joined >> 32 & kLane};
}

// The same for a volume's row, up to 62 faces: the light in front from the
// padded light arrays, and the colour, tile and kind from the volume's cells
// and the slice's masks. The rows are too wide to share a word: each kind of
// join has its own.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline RowJoins VolumeRowKeys(const FacePass<kFace, kChunk>& f, const SliceFaces& faces, int sl,
                                                     int j, const std::uint64_t* opaqueFront, std::uint64_t row,
                                                     FaceKey* keys) {
  using P = FacePass<kFace, kChunk>;
  const FaceKey* const belowKeys = keys - (f.nu + 1);
  const std::uint64_t r0 = opaqueFront[j - 1], r1 = opaqueFront[j], r2 = opaqueFront[j + 1];
  const std::size_t rowColour = static_cast<std::size_t>(sl) * f.is[P::a] + static_cast<std::size_t>(j) * f.is[P::v];
  const std::size_t rowLight = static_cast<std::size_t>(sl + 1 + P::sign) * f.ps[P::a] +
                               static_cast<std::size_t>(j + 1) * f.ps[P::v] + f.ps[P::u];
  // The classes are exclusive: Opaque 1, Transparent 2, Water 4.
  static_assert(static_cast<int>(MeshKind::Opaque) == 1 && static_cast<int>(MeshKind::Transparent) == 2 &&
                static_cast<int>(MeshKind::Water) == 4);
  const std::uint64_t opaqueRow = faces.opaque[j], waterRow = f.anyWater ? faces.water[j] : 0;
  RowJoins joins;
  for (std::uint64_t bits = row; bits; bits &= bits - 1) {
    const int i = std::countr_zero(bits);
    const std::size_t around = ((r0 >> i) & 7u) | ((r1 >> i) & 7u) << 3 | ((r2 >> i) & 7u) << 6;
    const std::size_t self = rowColour + static_cast<std::size_t>(i) * f.is[P::u];
    const std::size_t at = rowLight + static_cast<std::size_t>(i) * f.ps[P::u];
    const FaceKey frontLight = FaceKey{f.light[at]} << kLightShift | FaceKey{f.torchLight[at]} << kTorchShift;
    const FaceKey kind = 2 - ((opaqueRow >> (i + 1)) & 1u) + 2 * ((waterRow >> (i + 1)) & 1u);
    const FaceKey look =
        FaceKey{f.colours[self]} | FaceKey{f.tileOfSet[f.tileSets[self]]} << kTileShift | kind << kKindShift;
    const std::uint64_t shade = kAoAndEven[around];
    const FaceKey key = look | frontLight | (shade & kAoBits);
    keys[i] = key;
    joins.even |= (shade >> kEvenShadeBit & 1u) << i;
    joins.left |= std::uint64_t{keys[i - 1] == key} << i;
    joins.up |= std::uint64_t{belowKeys[i] == key} << i;
  }
  return joins;
}

// Keys are kept with a spare word before each row and a spare row before
// the first, so that the key before a row's first face and the keys below
// the first row can be read; the bits of `pending` mask them, as they mask
// keys left stale where nothing shows.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline FaceKey* RowKeysAt(const FacePass<kFace, kChunk>& f, FaceKey* allKeys, int j) {
  return allKeys + static_cast<std::size_t>(j + 1) * static_cast<std::size_t>(f.nu + 1) + 1;
}

// The joins of the slice's faces, by row: which join the face before them in
// the row (sameLeft) and the face below them in the slice (sameUp), with
// their merge keys written. A face joins one that shows with an equal key
// when it is evenly shaded (equal keys then make both so; a face with uneven
// corner shades stays a quad of its own) and merging is asked for. Equal
// keys chain, so runs of these bits are runs of one key. sameUp has a spare
// row above the last, which joins nothing.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline void SliceKeys(const FacePass<kFace, kChunk>& f, const SliceFaces& faces, int sl,
                                             bool merge, std::uint64_t rowsWithFaces, const std::uint64_t* pending,
                                             FaceKey* allKeys, std::uint64_t* sameLeft, std::uint64_t* sameUp) {
  // Only the rows with faces read sameLeft and sameUp, and this pass writes
  // each; sameUp's other rows are 0 as the merge leaves them.
  FrontLight front{};
  if constexpr (kChunk) front = FrontLightOf(f, sl);
  // Kept apart from `front`: a face reads it through its address, and the
  // rest of `front` then stays out of memory the key stores might touch.
  const std::uint8_t uniformLight = front.uniform;
  const std::uint64_t* const opaqueFront = f.Ahead(f.opaque, sl);
  for (std::uint64_t rowBits = rowsWithFaces; rowBits; rowBits &= rowBits - 1) {
    const int j = std::countr_zero(rowBits);
    FaceKey* const keys = RowKeysAt(f, allKeys, j);
    RowJoins joins;
    if constexpr (kChunk)
      joins = ChunkRowKeys(f, front, &uniformLight, sl, j, opaqueFront, pending[j], keys);
    else
      joins = VolumeRowKeys(f, faces, sl, j, opaqueFront, pending[j], keys);
    const std::uint64_t joinable = merge ? joins.even : 0;
    sameLeft[j] = joins.left & joinable & pending[j] << 1;
    sameUp[j] = j > 0 ? joins.up & joinable & pending[j - 1] : 0;
  }
}

// Merges the slice's faces by runs into quads: at the first face still
// pending, widen along u while the faces join, then take whole rows along v.
// A row's sameUp is read only by the rows below it: once merged, it is
// cleared for the next slice.
template <int kFace, bool kChunk>
[[gnu::always_inline]] inline void MergeSlice(const FacePass<kFace, kChunk>& f, int sl, std::uint64_t rowsWithFaces,
                                              std::uint64_t* pending, FaceKey* allKeys, const std::uint64_t* sameLeft,
                                              std::uint64_t* sameUp, QuadLists& quads) {
  using P = FacePass<kFace, kChunk>;
  for (std::uint64_t rowBits = rowsWithFaces; rowBits; rowBits &= rowBits - 1) {
    const int j = std::countr_zero(rowBits);
    std::uint64_t row = pending[j];
    const FaceKey* const keys = RowKeysAt(f, allKeys, j);
    // A row none of whose faces joins the one before it or the one above
    // is quads of one face each (windows, shaded corners): no widths or
    // heights to find, one quad a face.
    if (!(row & sameLeft[j]) && !(row & sameUp[j + 1])) {
      int cell[3];
      cell[P::a] = sl, cell[P::v] = j;
      for (; row; row &= row - 1) {
        const int i = std::countr_zero(row);
        cell[P::u] = i;
        const FaceKey key = keys[i];
        quads[static_cast<std::size_t>(KindOfKey(key))][kFace].push_back(
            {key, Quad::Place(cell[0], cell[1], cell[2], 1, 1)});
      }
      sameUp[j] = 0;
      continue;
    }
    while (row) {
      const int i = std::countr_zero(row);
      const FaceKey key = keys[i];
      // A face that joins nothing is a quad of one: w and h stay 1.
      const int w = 1 + std::countr_one((row & sameLeft[j]) >> (i + 1));
      const std::uint64_t span = ((std::uint64_t{1} << w) - 1) << i;
      // A row above continues the quad when the whole span is pending
      // there and each face joins the one below it. sameUp holds that as
      // the rows were before merging: no quad from a row below reaches
      // over faces of this span, as they are pending in this row.
      int h = 1;
      while ((sameUp[j + h] & span) == span) ++h;
      for (int y = 1; y < h; ++y) pending[j + y] &= ~span;
      row &= ~span;
      int cell[3];
      cell[P::a] = sl, cell[P::u] = i, cell[P::v] = j;
      quads[static_cast<std::size_t>(KindOfKey(key))][kFace].push_back(
          {key, Quad::Place(cell[0], cell[1], cell[2], w, h)});
    }
    sameUp[j] = 0;
  }
}

// The quads of face direction kFace, slice by slice along its axis: the
// faces that show, their keys and joins, then the merge.
template <int kFace, bool kChunk>
void MeshFace(Scratch& s, bool merge) {
  const FacePass<kFace, kChunk> f(s.grid);
  s.keys.resize(static_cast<std::size_t>(f.nu + 1) * static_cast<std::size_t>(f.nv + 1) + 1);
  // Room for the rows' last pair, of which an odd count keeps one.
  s.pending.resize(static_cast<std::size_t>(2 * f.pairs));
  FaceKey* const allKeys = s.keys.data();
  std::uint64_t* const pending = s.pending.data();
  SliceFaces faces;
  // sameUp is cleared once here and then row by row as the merge passes it:
  // a slice's rows without faces read 0 without a clear per slice.
  std::uint64_t sameLeft[kMaxBitmaskSide], sameUp[kMaxBitmaskSide + 1] = {};
  for (int sl = 0; sl < f.n[f.a]; ++sl) {
    if (!FindSliceFaces(f, sl, faces)) continue;
    const std::uint64_t rowsWithFaces = TakePending(f, faces, pending);
    SliceKeys(f, faces, sl, merge, rowsWithFaces, pending, allKeys, sameLeft, sameUp);
    MergeSlice(f, sl, rowsWithFaces, pending, allKeys, sameLeft, sameUp, s.quads);
  }
}

template <bool kChunk>
void MeshFacesOf(Scratch& s, bool merge) {
  for (auto& byFace : s.quads)
    for (std::vector<Quad>& list : byFace) list.clear();
  MeshFace<0, kChunk>(s, merge);
  MeshFace<1, kChunk>(s, merge);
  MeshFace<2, kChunk>(s, merge);
  MeshFace<3, kChunk>(s, merge);
  MeshFace<4, kChunk>(s, merge);
  MeshFace<5, kChunk>(s, merge);
}

ChunkMesh Finish(Scratch& s) {
  Grid& g = s.grid;
  for (SubMesh* sub : {&s.extras.opaque, &s.extras.cutout}) sub->quads.clear();
  for (int index : g.cutouts) {
    const int nxz = g.n[0] * g.n[2];
    const glm::ivec3 p(index % g.n[0], index / nxz, (index % nxz) / g.n[0]);
    MeshCell cell;
    cell.kind = MeshKind::Cutout;
    if (g.center) {
      const std::size_t look = g.cellLooks[index];
      const FaceKey light = LightKey(g.center->LightByte(index));
      cell.side = Color32::FromPacked(static_cast<std::uint32_t>(g.lookKeys[look]));  // face 0's colour
      cell.light = static_cast<std::uint8_t>(light >> kLightShift);
      cell.torchLight = static_cast<std::uint8_t>(light >> kTorchShift);
      cell.tiles = g.lookTileSet[look];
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
  // Made at their final size: a chunk's mesh lives as long as the chunk is
  // in view and should not keep spare capacity.
  auto write = [&s](MeshKind kind, const SubMesh* extra, SubMesh& to) {
    const auto& byFace = s.quads[static_cast<std::size_t>(kind)];
    std::size_t quads = 0;
    for (const std::vector<Quad>& list : byFace) quads += list.size();
    to.quads.reserve(quads + (extra ? extra->quads.size() : 0));
    EmitQuads<0>(byFace[0], to.quads);
    EmitQuads<1>(byFace[1], to.quads);
    EmitQuads<2>(byFace[2], to.quads);
    EmitQuads<3>(byFace[3], to.quads);
    EmitQuads<4>(byFace[4], to.quads);
    EmitQuads<5>(byFace[5], to.quads);
    if (extra) to.quads.insert(to.quads.end(), extra->quads.begin(), extra->quads.end());
  };
  ChunkMesh mesh;
  write(MeshKind::Opaque, &s.extras.opaque, mesh.opaque);
  write(MeshKind::Transparent, nullptr, mesh.transparent);
  write(MeshKind::Water, nullptr, mesh.water);
  write(MeshKind::Cutout, &s.extras.cutout, mesh.cutout);
  return mesh;
}

Scratch& ThreadScratch() {
  thread_local Scratch scratch;
  return scratch;
}

}  // namespace

ChunkMesh MeshGreedy(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk) {
  Scratch& s = ThreadScratch();
  if (!GatherChunk(map, types, chunk, s.grid)) return {};
  MeshFacesOf<true>(s, true);
  return Finish(s);
}

ChunkMesh MeshFacesBitmask(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk) {
  Scratch& s = ThreadScratch();
  if (!GatherChunk(map, types, chunk, s.grid)) return {};
  MeshFacesOf<true>(s, false);
  return Finish(s);
}

ChunkMesh MeshGreedy(const MeshVolume& vol) {
  const int largest = std::max({vol.sizeX(), vol.sizeY(), vol.sizeZ()});
  if (largest > kMaxBitmaskSide || std::min({vol.sizeX(), vol.sizeY(), vol.sizeZ()}) <= 0) return MeshGreedyByCell(vol);
  Scratch& s = ThreadScratch();
  GatherVolume(vol, s.grid);
  MeshFacesOf<false>(s, true);
  return Finish(s);
}

namespace bench {

bool Gather(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk, bool withRim) {
  return GatherChunk(map, types, chunk, ThreadScratch().grid, withRim);
}

void WriteGatherOutput() {
  Grid& g = ThreadScratch().grid;
  for (auto& byAxis : g.rows)
    for (std::vector<std::uint64_t>& rows : byAxis) std::fill(rows.begin(), rows.end(), 0);
}

}  // namespace bench

}  // namespace voxel
