#pragma once
// One quad per visible face, no merging: the baseline the greedy meshers are
// measured against, with the same face tests and looks.
#include "voxel/mesh.h"
#include "voxel/mesh_volume.h"

namespace voxel {

ChunkMesh MeshNaive(const MeshVolume& volume);

}  // namespace voxel
