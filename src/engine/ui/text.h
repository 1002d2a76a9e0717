#pragma once
// Text: a label. `fontSize` is in canvas units; the renderer lays the string
// out inside the rectangle by `alignment`. Labels are not raycast targets by
// default, so a caption never blocks the button or the world under it.
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  float fontSize = 28;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  std::string font = "DejaVuSans";
};

}  // namespace engine
