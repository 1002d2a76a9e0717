/*
 * Walks the interior cells in storage order and emits a 1 x 1 quad for each showing block face and
 * two cards for each plant, then adds the torches from the volume's own list.
 */
#include "voxel/naive_mesher.h"

#include "voxel/mesh_faces.h"

namespace voxel {

using namespace detail;

ChunkMesh MeshNaive(const MeshVolume& vol) {
  ChunkMesh mesh;
  // Border cells emit nothing here; they only cull and shade their interior neighbours.
  for (int y = 0; y < vol.sizeY(); ++y)
    for (int z = 0; z < vol.sizeZ(); ++z)
      for (int x = 0; x < vol.sizeX(); ++x) {
        const glm::ivec3 p(x, y, z);
        const MeshCell& cell = vol.at(p);
        if (cell.kind == MeshKind::Empty) continue;
        if (cell.kind == MeshKind::Cutout) {
          EmitCutout(mesh, p, cell);
          continue;
        }
        for (int face = 0; face < 6; ++face) {
          FaceLook look;
          LookOf(vol, p, face, look);
          if (look.visible) EmitQuad(mesh, p, face, 1, 1, look);
        }
      }
  for (const TorchInstance& t : vol.torches) EmitTorch(mesh, t);
  return mesh;
}

}  // namespace voxel
