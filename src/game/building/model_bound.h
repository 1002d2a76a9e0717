#pragma once
// ModelBound: a footprint as a scene component (centre in x and z, half-width
// along x, half-depth along z). Scene content only; the site test works on
// the ModelBuilder records of the player document.
#include <glm/vec2.hpp>

#include "engine/component.h"

namespace tombeck {

class ModelBound : public engine::Component {
 public:
  glm::vec2 postionCenter{0};  // (x, z)
  float xAxis = 0;
  float zAxis = 0;
};

}  // namespace tombeck
