/*
 * Applies one world-space rotation to both a transform's offset from a point and its orientation.
 */
#include "game/input/rotate_around.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/transform.h"

namespace tombeck {

void RotateAround(engine::Transform& transform, glm::vec3 point, glm::vec3 axis, float degrees) {
  // The axis may have any length except zero, which cannot be normalised.
  const glm::quat turn = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  transform.SetPosition(point + turn * (transform.position() - point));
  // Renormalising stops rounding errors from building up over repeated orbits.
  transform.SetRotation(glm::normalize(turn * transform.rotation()));
}

}  // namespace tombeck
