#pragma once
// Where a model's cell lands in the world for a placement position P and a
// rotation R about the vertical axis (degrees): the model is centred on P by
// the corner (-(sizeX div 2), 0, -(sizeZ div 2)) turned by R, then its cell
// (x, y, z) is laid out turned by R (90 maps (x, z) to (z, -x)), plus the
// model's offsets. Any R other than 90, 180, 270 places it unturned.
#include <glm/glm.hpp>

#include "voxel/model_definition.h"

namespace voxel {

inline glm::vec3 ModelCellWorldPosition(const ModelDefinition& m, glm::ivec3 cell, int rotationDegrees, glm::vec3 P) {
  const float cx = static_cast<float>(-(m.sizeX / 2)), cz = static_cast<float>(-(m.sizeZ / 2));
  glm::vec2 corner;
  switch (rotationDegrees) {
    case 90:
      corner = {cz, -cx};
      break;
    case 180:
      corner = {-cx, -cz};
      break;
    case 270:
      corner = {-cz, cx};
      break;
    default:
      corner = {cx, cz};
      break;
  }
  const float x = static_cast<float>(cell.x), z = static_cast<float>(cell.z);
  glm::vec2 d;
  switch (rotationDegrees) {
    case 90:
      d = {corner.x + z, corner.y - x};
      break;
    case 180:
      d = {corner.x - x, corner.y - z};
      break;
    case 270:
      d = {corner.x - z, corner.y + x};
      break;
    default:
      d = {corner.x + x, corner.y + z};
      break;
  }
  return {P.x + static_cast<float>(m.offsetX) + d.x, P.y + static_cast<float>(m.offsetY) + static_cast<float>(cell.y),
          P.z + static_cast<float>(m.offsetZ) + d.y};
}

// A horizontal direction turned by a quarter-turn rotation in the same sense.
inline glm::ivec3 RotateNormal(glm::ivec3 n, int rotationDegrees) {
  switch (rotationDegrees) {
    case 90:
      return {n.z, n.y, -n.x};
    case 180:
      return {-n.x, n.y, -n.z};
    case 270:
      return {-n.z, n.y, n.x};
    default:
      return n;
  }
}

}  // namespace voxel
