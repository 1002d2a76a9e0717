#pragma once
// The game's chunk mesher, a greedy mesher on bit masks. Only faces between
// a cell and a neighbour that does not hide them are emitted; each face
// carries its colour, the light in front of it and a corner ambient-occlusion
// value from the three cells around each corner. Coplanar faces of the same
// look (colour, tile, light, torch light and uniform corner shading) merge
// into larger rectangles; faces with uneven corner shading stay single so the
// shading interpolates correctly. Positions are in the volume's interior
// coordinates: cell (x, y, z) is centred on (x, y, z), so a chunk mesh sits
// at the chunk's origin cell.
//
// A row of cells is one 64-bit word per cell class, and faces are culled and
// merged a row at a time. It reads a chunk and its neighbours straight from
// their storage. Its output is the same, quad for quad and in the same order,
// as the cell-by-cell greedy mesher's (greedy_by_cell_mesher.h), which stays
// as its reference and meshes volumes wider than kMaxBitmaskSide cells.
#include "voxel/mesh.h"
#include "voxel/mesh_volume.h"

namespace voxel {

class VoxelMap;

// The widest volume (cells per axis) the bitmask mesher takes: a row and its
// two border cells fill one 64-bit word.
inline constexpr int kMaxBitmaskSide = 62;

// A chunk with the border cells of the chunks around it (missing ones read as
// empty and fully lit), as BuildChunkVolume would give it, without building it.
ChunkMesh MeshGreedy(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk);
ChunkMesh MeshGreedy(const MeshVolume& volume);
// One quad per visible face from the same masks: MeshNaive's quads, each of
// them, in the order the greedy passes visit faces.
ChunkMesh MeshFacesBitmask(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk);

// The greedy mesher's first stage alone, for the benchmarks: the gather of a
// chunk into its masks (false when there is nothing to mesh: open sky,
// buried rock, no block), with the rim from its neighbours or as if it had
// none, and what any gather costs at least: its output, the masks' rows,
// written once.
namespace bench {
bool Gather(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk, bool withRim = true);
void WriteGatherOutput();
}  // namespace bench

}  // namespace voxel
