#pragma once
// Canvas: the root of an interface tree. A root canvas fills the screen; its
// size in canvas units is the screen size divided by the scale factor, which
// follows the screen against a reference resolution (1280×720), blending the
// width and height ratios logarithmically by `matchWidthOrHeight` (0 width,
// 1 height). At 1280×720 one canvas unit is one pixel; at 2560×1440 it is two.
//
// Canvases are drawn in ascending `sortingOrder`, then in creation order; a
// canvas below another canvas is an ordinary widget of its parent's tree.
#include <glm/glm.hpp>

#include "engine/component.h"

namespace engine {

class Canvas : public Component {
 public:
  glm::vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  int sortingOrder = 0;

  float scaleFactor() const;
  // The canvas size in canvas units.
  glm::vec2 size() const;
  bool isRootCanvas() const;

  static float ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match);
};

}  // namespace engine
