#pragma once
// VoxelQuery over chunk storage: what the world's raycasts and controllers read.
#include "voxel/voxel_map.h"
#include "voxel/voxel_query.h"

namespace voxel {

class MapQuery : public VoxelQuery {
 public:
  MapQuery(const VoxelMap& map, const VoxelDefinitions& types) : map_(map), types_(types) {}
  VoxelSample Sample(Cell cell) const override {
    const std::optional<Voxel> v = map_.VoxelAt(cell);
    if (!v) return {};
    return {static_cast<VoxelContent>(v->hasContent), types_.Get(v->typeIndex)};
  }

 private:
  const VoxelMap& map_;
  const VoxelDefinitions& types_;
};

}  // namespace voxel
