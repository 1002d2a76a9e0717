#pragma once
// The rim of a chunk: what the 26 chunks around it show of their cells next
// to it, as the greedy mesher's gather takes it (chunk_mesher.cpp). It is
// made from the face masks the chunks keep (Chunk::FaceMasks, made again
// from a chunk's cells only after one of its face cells changed), through
// the links between face neighbours: no cell is read but the type of a
// transparent cell on a face, and no chunk is looked up but an edge or
// corner neighbour beyond a missing one.
#include <cstddef>
#include <cstdint>

#include "voxel/chunk.h"
#include "voxel/mesh_volume.h"

namespace voxel {

class VoxelMap;

// The mesh kind of each type of a registry, the last entry for types it does
// not know; `revision` is the registry's (VoxelDefinitions::revision).
struct RimTypes {
  std::uint64_t revision = 0;
  const MeshKind* kinds = nullptr;
  std::size_t count = 0;
  MeshKind Of(std::uint16_t type) const { return kinds[type < count ? type : count - 1]; }
};

// Where the rim goes: the gather's rows of cells (opaque, transparent and
// water, in that order) along each axis u, the row of padded (P[a], P[v]) at
// P[a] * 18 + P[v] with a = (u + 2) % 3 and v = (u + 1) % 3, bit P[u], as the
// mesher lays them out (padded coordinates 0..17, the chunk's cells 1..16);
// the padded cells' types, (P.y * 18 + P.z) * 18 + P.x, written for the
// transparent cells across the faces. The rows hold the chunk's own cells
// already: the rim is or-ed in.
struct RimTarget {
  std::uint64_t* rows[3][3] = {};
  std::uint16_t* types = nullptr;
  // The types of the transparent cells across the faces (one type, or more).
  bool anyTransparent = false, oneTransparentType = true;
  std::uint16_t transparentType = 0;
};

// The faces of the six chunks across a chunk's faces (kFaceNormals' order),
// turned toward it: their rows as the face masks lay them out, for each
// class, and their opaque rows transposed (`across[f][i]`: the cells at i
// along the face's axis u, bit r the one at r along v). The gather takes
// these first: where a face is opaque all over (rock), the bit it lends
// each of the chunk's rows across it (P[a] 0 or 17 of a row along a) is the
// same for all, and the gather's own passes set it as they write the rows;
// GatherRim sets it for the other faces.
struct RimFaces {
  const Chunk* beside[6] = {};
  std::uint16_t rows[6][3][kChunkSize] = {};
  std::uint16_t across[6][kChunkSize] = {};
  unsigned any[6] = {};  // bit c: the face has cells of class c
  bool opaque[6] = {};   // every cell of the face opaque
};
void TakeRimFaces(const Chunk& chunk, const RimTypes& types, RimFaces& out);

// The rest of the rim, or-ed into the rows: the rows of the faces' cells
// along them and across them (but for the faces opaque all over), the types
// of the transparent ones, and the opaque cells of the 12 chunks across the
// edges and the 8 across the corners (which only shade corners).
void GatherRim(const VoxelMap& map, const Chunk& chunk, const RimTypes& types, const RimFaces& faces, RimTarget& out);

// A chunk of one opaque look whose six neighbours all turn opaque faces to
// it: nothing of it shows. Known from what the chunks keep, without a gather.
bool IsBuried(const Chunk& chunk, const RimTypes& types);

}  // namespace voxel
