#include "voxel/chunk_rim.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "voxel/voxel_map.h"

namespace voxel {
namespace {

// The classes of cells the rim tells apart, ChunkFaceMasks' order.
constexpr int kOpaque = ChunkFaceMasks::kOpaque, kTransparent = ChunkFaceMasks::kTransparent,
              kClasses = ChunkFaceMasks::kClasses;
constexpr int kPadded = kChunkSize + 2;

// A row of 16 cells as one word of 16-bit lanes, one per class (bit
// 16 * class + i), from each look's lane bit.
using PackedRow = std::uint64_t;
constexpr PackedRow LaneBit(MeshKind kind) {
  switch (kind) {
    case MeshKind::Opaque:
      return PackedRow{1} << (16 * ChunkFaceMasks::kOpaque);
    case MeshKind::Transparent:
      return PackedRow{1} << (16 * ChunkFaceMasks::kTransparent);
    case MeshKind::Water:
      return PackedRow{1} << (16 * ChunkFaceMasks::kWater);
    default:
      return 0;
  }
}
constexpr std::uint64_t Lane(PackedRow row, int lane) { return (row >> (16 * lane)) & 0xFFFF; }

// Transposes the 16 x 16 bit matrix in each 16-bit lane of the words at
// once: bit x of word k goes to bit k of word x. Blocks of 8, 4, 2 and 1
// bits swap across the diagonal in turn.
void TransposeLanes(std::uint64_t (&m)[kChunkSize]) {
  auto swap = [&m](int k, int j, int block, std::uint64_t low) {
    const std::uint64_t t = ((m[k] >> block) ^ m[j]) & low;
    m[k] ^= t << block;
    m[j] ^= t;
  };
  for (int k = 0; k < 8; ++k) swap(k, k + 8, 8, 0x00FF00FF00FF00FFull);
  for (int k : {0, 1, 2, 3, 8, 9, 10, 11}) swap(k, k + 4, 4, 0x0F0F0F0F0F0F0F0Full);
  for (int k : {0, 1, 4, 5, 8, 9, 12, 13}) swap(k, k + 2, 2, 0x3333333333333333ull);
  for (int k = 0; k < kChunkSize; k += 2) swap(k, k + 1, 1, 0x5555555555555555ull);
}

// The class of a chunk of one look: kClasses for none (no block, a cutout).
int UniformClass(const Chunk& chunk, const RimTypes& types) {
  const VoxelLook& look = chunk.looks()[0];
  if (look.hasContent != static_cast<std::uint8_t>(VoxelContent::Solid)) return kClasses;
  switch (types.Of(look.typeIndex)) {
    case MeshKind::Opaque:
      return kOpaque;
    case MeshKind::Transparent:
      return kTransparent;
    case MeshKind::Water:
      return ChunkFaceMasks::kWater;
    default:
      return kClasses;
  }
}

// Face kFace's rows of a chunk's masks from its cells: row r the cells at r
// along v, bit i the one at i along u, on the face's side along a.
template <int kFace>
void MakeFaceRows(const std::uint16_t* cells, const PackedRow* lane, ChunkFaceMasks& out) {
  constexpr int a = kFace / 2, u = (a + 1) % 3, v = (a + 2) % 3;
  constexpr int stride[3] = {1, kChunkSize * kChunkSize, kChunkSize};
  constexpr int side = kFace % 2 == 0 ? kChunkSize - 1 : 0;
  for (int r = 0; r < kChunkSize; ++r) {
    const std::uint16_t* const at = cells + side * stride[a] + r * stride[v];
    PackedRow row = 0;
    for (int i = 0; i < kChunkSize; ++i) row |= lane[at[i * stride[u]]] << i;
    for (int c = 0; c < kClasses; ++c) out.rows[kFace][c][r] = static_cast<std::uint16_t>(Lane(row, c));
  }
}

// The face masks of a chunk with cells of more than one look: those it
// keeps, or made now from its cells (and kept) when a face cell changed
// since or the registry is another.
const ChunkFaceMasks& FaceMasksOf(const Chunk& chunk, const RimTypes& types) {
  if (const ChunkFaceMasks* kept = chunk.FaceMasks(types.revision)) return *kept;
  ChunkFaceMasks& masks = chunk.KeepFaceMasks(types.revision);
  const std::vector<VoxelLook>& palette = chunk.looks();
  thread_local std::vector<PackedRow> lane;
  lane.resize(palette.size());
  for (std::size_t k = 0; k < palette.size(); ++k)
    lane[k] = palette[k].hasContent == static_cast<std::uint8_t>(VoxelContent::Solid)
                  ? LaneBit(types.Of(palette[k].typeIndex))
                  : 0;
  const std::uint16_t* const cells = chunk.lookIndices();
  MakeFaceRows<0>(cells, lane.data(), masks);
  MakeFaceRows<1>(cells, lane.data(), masks);
  MakeFaceRows<2>(cells, lane.data(), masks);
  MakeFaceRows<3>(cells, lane.data(), masks);
  MakeFaceRows<4>(cells, lane.data(), masks);
  MakeFaceRows<5>(cells, lane.data(), masks);
  return masks;
}

// One face of a neighbour, the one toward the chunk meshed: its rows by
// class, or for a chunk of one look that look's class in every cell.
struct FaceOfNeighbour {
  const std::uint16_t (*rows)[kChunkSize] = nullptr;  // [class][row] (ChunkFaceMasks' layout)
  int uniform = kClasses;                             // without rows
  static FaceOfNeighbour Of(const Chunk& chunk, int face, const RimTypes& types) {
    FaceOfNeighbour f;
    if (chunk.lookIndices())
      f.rows = FaceMasksOf(chunk, types).rows[face];
    else
      f.uniform = UniformClass(chunk, types);
    return f;
  }
  std::uint16_t Row(int c, int r) const { return rows ? rows[c][r] : uniform == c ? 0xFFFF : 0; }
};

// The rim across the chunk's face f from the neighbour's face toward it
// (axes a, u and v of the face; the rim's side along a at B): its rows along
// u whole for every class (what a face across a reads in front of it), and
// for the opaque cells, which shade corners, its rows along v and one bit of
// each row along a too (set by the gather for a face opaque all over).
void PutFaceRim(int f, const RimFaces& faces, std::uint64_t* (&rows)[kClasses][3]) {
  const int a = f / 2, u = (a + 1) % 3, v = (a + 2) % 3, P = kPadded;
  const int B = f % 2 == 0 ? kChunkSize + 1 : 0;
  for (int c = 0; c < kClasses; ++c) {
    if (!(faces.any[f] >> c & 1u)) continue;
    std::uint64_t* const along = rows[c][u] + B * P + 1;
    for (int r = 0; r < kChunkSize; ++r) along[r] |= std::uint64_t{faces.rows[f][c][r]} << 1;
  }
  if (!(faces.any[f] & 1u << kOpaque)) return;
  for (int i = 0; i < kChunkSize; ++i) rows[kOpaque][v][(i + 1) * P + B] |= std::uint64_t{faces.across[f][i]} << 1;
  if (faces.opaque[f]) return;
  // A row of rock or of air needs no bit looked at.
  const std::uint64_t bit = std::uint64_t{1} << B;
  for (int r = 0; r < kChunkSize; ++r) {
    std::uint64_t* const across = rows[kOpaque][a] + (r + 1) * P + 1;
    const std::uint64_t row = faces.rows[f][kOpaque][r];
    if (row == 0xFFFF) {
      for (int i = 0; i < kChunkSize; ++i) across[i] |= bit;
    } else if (row) {
      for (int i = 0; i < kChunkSize; ++i) across[i] |= (row >> i & 1u) << B;
    }
  }
}

// The 12 chunks across a chunk's edges and the 8 across its corners, and
// where what they lend it goes: the face (toward the chunk) and the row and
// bit of it to read, and the rows it sets (see GatherRim). `at`: for an edge
// its row along w, then the first of its rows along a1 and along a2; for a
// corner its row along each axis.
struct RimCorner {
  glm::ivec3 d;
  int steps[3];  // the faces to cross to reach it, one axis at a time
  int stepCount;
  int face, row, bit;  // bit: a corner's
  int w, a1, a2;       // an edge's axes; w < 0 for a corner
  int B[3];            // the rim's side along each axis (padded)
  std::size_t at[3];
};
const std::vector<RimCorner>& RimCorners() {
  static const std::vector<RimCorner> table = [] {
    constexpr int P = kPadded, last = kChunkSize - 1;
    std::vector<RimCorner> t;
    for (int n = 0; n < 27; ++n) {
      RimCorner e{};
      e.d = glm::ivec3(n % 3 - 1, n / 9 - 1, n / 3 % 3 - 1);
      const int off = (e.d.x != 0) + (e.d.y != 0) + (e.d.z != 0);
      if (off < 2) continue;
      for (int axis = 0; axis < 3; ++axis) {
        e.B[axis] = e.d[axis] > 0 ? kChunkSize + 1 : 0;
        if (e.d[axis]) e.steps[e.stepCount++] = 2 * axis + (e.d[axis] > 0 ? 0 : 1);
      }
      if (off == 3) {
        e.w = e.a1 = e.a2 = -1;
        e.face = e.d.x > 0 ? 1 : 0;
        e.row = e.d.z > 0 ? 0 : last;
        e.bit = e.d.y > 0 ? 0 : last;
        e.at[0] = static_cast<std::size_t>(e.B[2] * P + e.B[1]);
        e.at[1] = static_cast<std::size_t>(e.B[0] * P + e.B[2]);
        e.at[2] = static_cast<std::size_t>(e.B[1] * P + e.B[0]);
      } else {
        e.w = e.d.x == 0 ? 0 : e.d.y == 0 ? 1 : 2;
        e.a1 = (e.w + 2) % 3, e.a2 = (e.w + 1) % 3;
        e.face = 2 * e.a1 + (e.d[e.a1] > 0 ? 1 : 0);
        e.row = e.d[e.a2] > 0 ? 0 : last;
        e.at[0] = static_cast<std::size_t>(e.B[e.a1] * P + e.B[e.a2]);
        e.at[1] = static_cast<std::size_t>(e.B[e.a2] * P + 1);
        e.at[2] = static_cast<std::size_t>(P + e.B[e.a1]);
      }
      t.push_back(e);
    }
    return t;
  }();
  return table;
}

}  // namespace

bool IsBuried(const Chunk& chunk, const RimTypes& types) {
  if (chunk.lookIndices() || !chunk.torches().empty() || UniformClass(chunk, types) != kOpaque) return false;
  for (int f = 0; f < 6; ++f) {
    const Chunk* nb = chunk.faceNeighbour(f);
    if (!nb) return false;
    const FaceOfNeighbour face = FaceOfNeighbour::Of(*nb, f ^ 1, types);
    for (int r = 0; r < kChunkSize; ++r)
      if (face.Row(kOpaque, r) != 0xFFFF) return false;
  }
  return true;
}

void TakeRimFaces(const Chunk& chunk, const RimTypes& types, RimFaces& out) {
  // The opaque rows of the faces that are partly opaque transposed, four
  // faces a go, one in each lane; a face of one class all over (open sky,
  // rock) is that class's rows filled.
  std::uint64_t m[2][kChunkSize] = {};
  bool mixed[2] = {false, false};
  for (int f = 0; f < 6; ++f) {
    const Chunk* nb = chunk.faceNeighbour(f);
    out.beside[f] = nb;
    out.any[f] = 0;
    out.opaque[f] = false;
    const int uniform = !nb ? kClasses : nb->lookIndices() ? -1 : UniformClass(*nb, types);
    if (uniform >= 0) {
      for (int c = 0; c < kClasses; ++c)
        std::fill(std::begin(out.rows[f][c]), std::end(out.rows[f][c]), c == uniform ? 0xFFFF : 0);
      std::fill(std::begin(out.across[f]), std::end(out.across[f]), uniform == kOpaque ? 0xFFFF : 0);
      out.any[f] = uniform < kClasses ? 1u << uniform : 0u;
      out.opaque[f] = uniform == kOpaque;
      continue;
    }
    const ChunkFaceMasks& masks = FaceMasksOf(*nb, types);
    std::copy(&masks.rows[f ^ 1][0][0], &masks.rows[f ^ 1][0][0] + kClasses * kChunkSize, &out.rows[f][0][0]);
    for (int c = 0; c < kClasses; ++c) {
      std::uint16_t seen = 0;
      for (int r = 0; r < kChunkSize; ++r) seen |= out.rows[f][c][r];
      out.any[f] |= (seen != 0 ? 1u : 0u) << c;
    }
    std::uint16_t all = 0xFFFF;
    for (int r = 0; r < kChunkSize; ++r) all &= out.rows[f][kOpaque][r];
    out.opaque[f] = all == 0xFFFF;
    if (out.opaque[f] || !(out.any[f] & 1u << kOpaque)) {
      std::fill(std::begin(out.across[f]), std::end(out.across[f]), out.opaque[f] ? 0xFFFF : 0);
      continue;
    }
    mixed[f / 4] = true;
    for (int r = 0; r < kChunkSize; ++r) m[f / 4][r] |= std::uint64_t{out.rows[f][kOpaque][r]} << (16 * (f % 4));
  }
  for (int group = 0; group < 2; ++group) {
    if (!mixed[group]) continue;
    TransposeLanes(m[group]);
    for (int f = 4 * group; f < std::min(4 * group + 4, 6); ++f) {
      if (out.opaque[f] || !(out.any[f] & 1u << kOpaque)) continue;
      for (int i = 0; i < kChunkSize; ++i) out.across[f][i] = static_cast<std::uint16_t>(m[group][i] >> (16 * (f % 4)));
    }
  }
}

void GatherRim(const VoxelMap& map, const Chunk& chunk, const RimTypes& types, const RimFaces& faces, RimTarget& out) {
  constexpr int P = kPadded;
  std::uint64_t*(&rows)[kClasses][3] = out.rows;
  for (int f = 0; f < 6; ++f) PutFaceRim(f, faces, rows);

  // Glass beside glass of another type shows a face: the neighbours'
  // transparent cells on the faces with their types.
  std::uint16_t* const type = out.types;
  for (int f = 0; f < 6; ++f) {
    if (!(faces.any[f] & 1u << kTransparent)) continue;
    const Chunk& nb = *faces.beside[f];
    const int a = f / 2, u = (a + 1) % 3, v = (a + 2) % 3;
    const int stride[3] = {1, kChunkSize * kChunkSize, kChunkSize};
    const int side = f % 2 == 0 ? 0 : kChunkSize - 1;  // the neighbour's cells next to the chunk
    for (int r = 0; r < kChunkSize; ++r)
      for (std::uint32_t bits = faces.rows[f][kTransparent][r]; bits; bits &= bits - 1) {
        const int i = std::countr_zero(bits);
        const std::uint16_t t = nb.looks()[nb.LookIndex(side * stride[a] + r * stride[v] + i * stride[u])].typeIndex;
        int at[3];
        at[a] = f % 2 == 0 ? kChunkSize + 1 : 0, at[u] = i + 1, at[v] = r + 1;
        type[(at[1] * P + at[2]) * P + at[0]] = t;
        if (!out.anyTransparent) out.transparentType = t, out.anyTransparent = true;
        out.oneTransparentType = out.oneTransparentType && t == out.transparentType;
      }
  }

  // Edges: the neighbour at d, off along axes a1 and a2 with a2 = (a1 + 2) % 3,
  // lends the row of its face across a1 (toward the chunk) nearest the chunk
  // along a2: cells along the third axis w = (a1 + 1) % 3. Corners: one cell,
  // from their face across x (rows along z, bits along y).
  for (const RimCorner& e : RimCorners()) {
    // Through the face links when the chunks on the way are there (a link is
    // exact: a chunk reached without the link of the last step means none
    // there), else looked up.
    const Chunk* nb = &chunk;
    int step = 0;
    for (; step < e.stepCount; ++step) {
      const Chunk* next = nb->faceNeighbour(e.steps[step]);
      if (!next) break;
      nb = next;
    }
    if (step == e.stepCount - 1) continue;
    if (step < e.stepCount && !(nb = map.Beside(chunk, e.d))) continue;
    const std::uint16_t row = FaceOfNeighbour::Of(*nb, e.face, types).Row(kOpaque, e.row);
    if (e.w < 0) {
      if (row >> e.bit & 1u) {
        rows[kOpaque][0][e.at[0]] |= std::uint64_t{1} << e.B[0];
        rows[kOpaque][1][e.at[1]] |= std::uint64_t{1} << e.B[1];
        rows[kOpaque][2][e.at[2]] |= std::uint64_t{1} << e.B[2];
      }
      continue;
    }
    if (!row) continue;
    rows[kOpaque][e.w][e.at[0]] |= std::uint64_t{row} << 1;
    // Cell k of the line: bit B[a1] of row (B[a2], k) along a1, bit B[a2] of
    // row (k, B[a1]) along a2.
    std::uint64_t* const alongA1 = rows[kOpaque][e.a1] + e.at[1];
    std::uint64_t* const alongA2 = rows[kOpaque][e.a2] + e.at[2];
    const std::uint64_t bit1 = std::uint64_t{1} << e.B[e.a1], bit2 = std::uint64_t{1} << e.B[e.a2];
    for (int k = 0; k < kChunkSize; ++k) {
      const std::uint64_t in = std::uint64_t{0} - (row >> k & 1u);
      alongA1[k] |= bit1 & in;
      alongA2[k * P] |= bit2 & in;
    }
  }
}

}  // namespace voxel
