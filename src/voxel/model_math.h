#pragma once
// Where a model's cell lands in the world for a placement position P and a
// rotation R about the vertical axis (degrees): the model is centred on P by
// the corner (-(sizeX div 2), 0, -(sizeZ div 2)) turned by R, then its cell
// (x, y, z) is laid out turned by R, plus the model's offsets. Any R other
// than 90, 180, 270 places it unturned.
#include <glm/glm.hpp>

#include "voxel/model_definition.h"

namespace voxel {

// A vector turned by a quarter-turn rotation about the vertical axis: 90 maps
// (x, z) to (z, -x), 180 to (-x, -z), 270 to (-z, x); any other rotation (0,
// 360) leaves it as it is. The turn only swaps and negates, so whole numbers
// stay whole: the placement walks compare the positions made with it.
// One definition for cells and offsets (float) and face normals (int).
template <typename T, glm::qualifier Q>
constexpr glm::vec<3, T, Q> TurnQuarter(const glm::vec<3, T, Q>& v, int rotationDegrees) {
  switch (rotationDegrees) {
    case 90:
      return {v.z, v.y, -v.x};
    case 180:
      return {-v.x, v.y, -v.z};
    case 270:
      return {-v.z, v.y, v.x};
    default:
      return v;
  }
}

inline glm::vec3 ModelCellWorldPosition(const ModelDefinition& m, glm::ivec3 cell, int rotationDegrees, glm::vec3 P) {
  const glm::vec3 corner(static_cast<float>(-(m.sizeX / 2)), 0, static_cast<float>(-(m.sizeZ / 2)));
  const glm::vec3 d =
      TurnQuarter(corner, rotationDegrees) +
      TurnQuarter(glm::vec3(static_cast<float>(cell.x), 0, static_cast<float>(cell.z)), rotationDegrees);
  return {P.x + static_cast<float>(m.offsetX) + d.x, P.y + static_cast<float>(m.offsetY) + static_cast<float>(cell.y),
          P.z + static_cast<float>(m.offsetZ) + d.z};
}

}  // namespace voxel
