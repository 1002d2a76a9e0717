#pragma once
// The cell-by-cell greedy mesher: the reference the game's mesher
// (chunk_mesher.h) is held to quad for quad, and the one that meshes volumes
// too wide for its bit masks. Each cell's faces are tested and shaded one by
// one; coplanar faces of one look merge, first along u, then along v.
#include "voxel/mesh.h"
#include "voxel/mesh_volume.h"

namespace voxel {

ChunkMesh MeshGreedyByCell(const MeshVolume& volume);

}  // namespace voxel
