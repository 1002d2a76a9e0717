#pragma once
// The input of the meshers: a dense box of cells with a one-cell border, so a
// chunk's faces and corner shading can see its neighbours. Built from a chunk
// and the chunks around it, or from a model's cells (the preview).
#include <cstddef>
#include <cstdint>
#include <vector>

#include "voxel/chunk.h"
#include "voxel/color32.h"
#include "voxel/voxel_definition.h"

namespace voxel {

class VoxelMap;
struct ModelDefinition;

// Render class of a cell for face culling.
enum class MeshKind : std::uint8_t { Empty, Opaque, Transparent, Cutout, Water };

struct MeshCell {
  MeshKind kind = MeshKind::Empty;
  std::uint8_t light = 15;
  std::uint8_t torchLight = 0;
  std::uint8_t tiles = 0;  // the type's tile set
  std::uint16_t type = 0;
  Color32 side;  // face colours: the type's colours times the voxel's colour
  Color32 top;
};

class MeshVolume {
 public:
  MeshVolume(int sizeX, int sizeY, int sizeZ);

  int sizeX() const { return nx_; }
  int sizeY() const { return ny_; }
  int sizeZ() const { return nz_; }
  // Interior coordinates run 0..size-1; the border is -1 and size.
  MeshCell& at(int x, int y, int z) { return cells_[Index(x, y, z)]; }
  const MeshCell& at(int x, int y, int z) const { return cells_[Index(x, y, z)]; }
  MeshCell& at(glm::ivec3 p) { return cells_[Index(p.x, p.y, p.z)]; }
  const MeshCell& at(glm::ivec3 p) const { return cells_[Index(p.x, p.y, p.z)]; }
  // The same cells by storage index, for walks that step through neighbours:
  // the neighbour along axis a (0 x, 1 y, 2 z) is Stride(a) away.
  std::size_t IndexOf(glm::ivec3 p) const { return Index(p.x, p.y, p.z); }
  const MeshCell& atIndex(std::size_t i) const { return cells_[i]; }
  std::ptrdiff_t Stride(int axis) const {
    return axis == 0 ? 1 : axis == 1 ? std::ptrdiff_t{nz_ + 2} * (nx_ + 2) : std::ptrdiff_t{nx_ + 2};
  }

  std::vector<TorchInstance> torches;  // in interior coordinates

 private:
  std::size_t Index(int x, int y, int z) const {
    return static_cast<std::size_t>(((y + 1) * (nz_ + 2) + (z + 1)) * (nx_ + 2) + (x + 1));
  }
  int nx_, ny_, nz_;
  std::vector<MeshCell> cells_;
};

MeshCell MakeMeshCell(const Voxel& v, const VoxelDefinition* def);
MeshKind KindOf(const VoxelDefinition* def);

// A chunk with its neighbours' border cells; missing neighbours read as empty.
MeshVolume BuildChunkVolume(const VoxelMap& map, const VoxelDefinitions& types, const Chunk& chunk);
// A model's cells at zero offset and unit scale: cell (x, y, z) of the model is
// centred on (x, y, z). Cells without a type use defaultType; emptied cells and
// cells the model does not have are empty. Fully lit.
MeshVolume BuildModelVolume(const ModelDefinition& model, const VoxelDefinition* defaultType);

}  // namespace voxel
