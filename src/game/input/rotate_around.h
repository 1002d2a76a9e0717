#pragma once
// Orbits a transform about an axis through a world point: its position turns
// about the point and its orientation turns by the same rotation, so an
// object that looks at the point keeps looking at it.
#include <glm/glm.hpp>

namespace engine {
class Transform;
}

namespace tombeck {

void RotateAround(engine::Transform& transform, glm::vec3 point, glm::vec3 axis, float degrees);

}  // namespace tombeck
