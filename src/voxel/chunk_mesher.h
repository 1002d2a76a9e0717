#pragma once
// Chunk meshing. Only faces between a cell and a neighbour that does not hide
// them are emitted; each vertex carries its colour, the light in front of the
// face and a corner ambient-occlusion value from the three cells around it.
//
// The greedy mesher merges coplanar faces of the same look (colour, light and
// uniform corner shading) into larger rectangles; faces with uneven corner
// shading stay single so the shading interpolates correctly. The naive mesher
// emits one quad per visible face and exists to measure the greedy one against.
// Vertex positions are in the volume's interior coordinates: cell (x, y, z) is
// centred on (x, y, z), so a chunk mesh sits at the chunk's origin cell.
#include "voxel/mesh.h"
#include "voxel/mesh_volume.h"

namespace voxel {

ChunkMesh MeshGreedy(const MeshVolume& volume);
ChunkMesh MeshNaive(const MeshVolume& volume);

}  // namespace voxel
