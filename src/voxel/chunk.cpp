#include "voxel/chunk.h"

namespace voxel {

int Chunk::CountSolid() const {
  int n = 0;
  for (const Voxel& v : voxels_) n += v.IsEmpty() ? 0 : 1;
  return n;
}

}  // namespace voxel
