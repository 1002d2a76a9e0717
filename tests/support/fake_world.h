#pragma once
// The smallest world the voxel queries run on: a handful of cells by hand,
// and, when asked, solid stone ground at and below a height. For the tests of
// rays and controllers, which need a cell's content and nothing of chunks.
#include <map>
#include <optional>
#include <tuple>

#include "voxel/voxel_query.h"

namespace testsupport {

class FakeWorld : public voxel::VoxelQuery {
 public:
  FakeWorld() {
    stone.name = "Stone";
    water.name = "Water";
    water.renderType = voxel::RenderKind::Water;
    plant.name = "TallGrass";
    plant.renderType = voxel::RenderKind::Cutout;
  }
  // A solid cell of `type` (none: a solid cell without a type).
  void Put(voxel::Cell c, const voxel::VoxelDefinition* type = nullptr) { cells[{c.x, c.y, c.z}] = type; }
  voxel::VoxelSample Sample(voxel::Cell c) const override {
    if (groundTop && c.y <= *groundTop) return {voxel::VoxelContent::Solid, &stone};
    auto it = cells.find({c.x, c.y, c.z});
    return it == cells.end() ? voxel::VoxelSample{} : voxel::VoxelSample{voxel::VoxelContent::Solid, it->second};
  }

  std::optional<int> groundTop;  // cells at this height and below are stone
  std::map<std::tuple<int, int, int>, const voxel::VoxelDefinition*> cells;
  voxel::VoxelDefinition stone, water, plant;
};

}  // namespace testsupport
