/*
 * Turns a model's cell indices into world positions and combines cell and house rotations into a
 * texture turn. The list version calls the single-cell one for each entry, so both agree exactly.
 */
#include "game/building/model_cells.h"

#include <cmath>

#include "voxel/model_math.h"

namespace tombeck {

glm::vec3 ModelCellPosition(const voxel::ModelDefinition& model, int cellIndex, int rotationDegrees,
                            glm::vec3 position) {
  return voxel::ModelCellWorldPosition(model, model.CellPosition(cellIndex), rotationDegrees, position);
}

std::vector<glm::vec3> ModelCellPositions(const voxel::ModelDefinition& model, int rotationDegrees,
                                          glm::vec3 position) {
  std::vector<glm::vec3> out;
  out.reserve(model.cells.size());
  for (const voxel::ModelCell& cell : model.cells)
    out.push_back(ModelCellPosition(model, cell.cellIndex, rotationDegrees, position));
  return out;
}

int CellTextureQuarterTurns(float cellRotation, int rotationDegrees) {
  // Adding 360 first keeps sums down to -360 non-negative, as fmod keeps the sign: 270 with 180
  // gives 810, then 90.
  const float rot = std::fmod(cellRotation + 360.0f + static_cast<float>(rotationDegrees), 360.0f);
  if (rot == 0) return -1;
  if (rot == 90) return 1;
  if (rot == 180) return 2;
  if (rot == 270) return 3;
  return 0;
}

}  // namespace tombeck
