#pragma once
// The narrow question the controllers and raycasts ask of a world: what does a
// cell hold? The voxel world answers it; tests answer it with a small fake.
#include <cstdint>

#include "voxel/chunk.h"
#include "voxel/voxel_definition.h"

namespace voxel {

struct VoxelSample {
  VoxelContent content = VoxelContent::Empty;
  const VoxelDefinition* type = nullptr;

  bool IsSolid() const { return content == VoxelContent::Solid; }
  // Blocks a moving body: solid and neither water nor a plant.
  bool Blocks() const { return IsSolid() && (!type || type->BlocksMovement()); }
  bool IsWater() const { return IsSolid() && type && type->renderType == RenderKind::Water; }
};

class VoxelQuery {
 public:
  virtual ~VoxelQuery() = default;
  virtual VoxelSample Sample(Cell cell) const = 0;
  // False where the world has not made the cell's terrain yet: bodies wait
  // there instead of falling through ground that is still to come.
  virtual bool IsLoaded(Cell /*cell*/) const { return true; }

  bool Blocks(Cell cell) const { return Sample(cell).Blocks(); }
  // For moving bodies: ground not made yet blocks too.
  bool BlocksBody(Cell cell) const { return !IsLoaded(cell) || Blocks(cell); }
  bool IsWater(Cell cell) const { return Sample(cell).IsWater(); }
};

}  // namespace voxel
