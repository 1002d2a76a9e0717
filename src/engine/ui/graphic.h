#pragma once
// Graphic: a widget that draws something (Image, Text). It needs a
// RectTransform on its object. Only graphics with `raycastTarget` set are hit
// by touches; plain layout objects never are.
#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

class RectTransform;

class Graphic : public Component {
 public:
  glm::vec4 color{1, 1, 1, 1};
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
};

}  // namespace engine
