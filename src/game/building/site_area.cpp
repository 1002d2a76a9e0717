#include "game/building/site_area.h"

#include <algorithm>
#include <cmath>

#include "game/building/model_cells.h"

namespace tombeck {

SiteArea FootprintArea(const ModelBuilder& f) {
  return {f.centerPos.x - f.xAxis - kCellHalf, f.centerPos.x + f.xAxis + kCellHalf, f.centerPos.z - f.zAxis - kCellHalf,
          f.centerPos.z + f.zAxis + kCellHalf};
}

SiteArea HouseArea(const voxel::ModelDefinition& model, int rotationDegrees, glm::vec3 position) {
  // The recorded box: the unit box at the position and every non-empty cell,
  // corners rounded outwards (as the reserving walk measures it).
  float loX = position.x - 0.5f, hiX = position.x + 0.5f;
  float loZ = position.z - 0.5f, hiZ = position.z + 0.5f;
  for (const voxel::ModelCell& cell : model.cells) {
    if (cell.isEmpty) continue;
    const glm::vec3 at = ModelCellPosition(model, cell.cellIndex, rotationDegrees, position);
    loX = std::min(loX, at.x);
    hiX = std::max(hiX, at.x);
    loZ = std::min(loZ, at.z);
    hiZ = std::max(hiZ, at.z);
  }
  loX = std::floor(loX);
  hiX = std::ceil(hiX);
  loZ = std::floor(loZ);
  hiZ = std::ceil(hiZ);
  // Cells marked empty are emptied too, so they count for the site.
  for (const voxel::ModelCell& cell : model.cells) {
    if (!cell.isEmpty) continue;
    const glm::vec3 at = ModelCellPosition(model, cell.cellIndex, rotationDegrees, position);
    loX = std::min(loX, at.x);
    hiX = std::max(hiX, at.x);
    loZ = std::min(loZ, at.z);
    hiZ = std::max(hiZ, at.z);
  }
  return {loX - kCellHalf, hiX + kCellHalf, loZ - kCellHalf, hiZ + kCellHalf};
}

bool IsSiteFree(const SiteArea& area, const std::vector<std::shared_ptr<ModelBuilder>>& placed) {
  for (const auto& f : placed)
    if (f && FootprintArea(*f).Overlaps(area)) return false;
  return true;
}

bool IsPlacedHouseCell(glm::vec3 cell, const std::vector<std::shared_ptr<ModelBuilder>>& placed) {
  for (const auto& f : placed)
    if (f && FootprintArea(*f).Contains(cell.x, cell.z)) return true;
  return false;
}

}  // namespace tombeck
