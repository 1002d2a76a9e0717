#pragma once
// Where a house model's cells stand in the world. Both placement walks, the
// pending list of a construction and the tap target search compare positions
// made here, so positions are exact whole numbers for whole-number inputs
// (quarter turns are voxel::TurnQuarter's swaps and negations, never a float
// rotation).
#include <vector>

#include <glm/vec3.hpp>

#include "voxel/model_definition.h"

namespace tombeck {

// The world position of the model cell with index `cellIndex` for a placement
// at `position` turned `rotationDegrees` about the vertical axis. A quarter
// turn maps a horizontal offset (x, z) to (z, -x); a rotation other than 90,
// 180 or 270 (0, 360) places the model unturned.
glm::vec3 ModelCellPosition(const voxel::ModelDefinition& model, int cellIndex, int rotationDegrees,
                            glm::vec3 position);

// The positions of all cells of the model, in the order of its cell list,
// cells marked empty included.
std::vector<glm::vec3> ModelCellPositions(const voxel::ModelDefinition& model, int rotationDegrees, glm::vec3 position);

// Texture turn of a cell in the voxel's flag byte (upper four bits) for a
// cell rotation and a house rotation in degrees; -1 when the flag byte is to
// be left alone (the sum is a whole number of turns).
int CellTextureQuarterTurns(float cellRotation, int rotationDegrees);

}  // namespace tombeck
