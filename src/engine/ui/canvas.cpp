/*
 * Works out how many pixels a canvas unit covers from the current screen size, on every call.
 */
#include "engine/ui/canvas.h"

#include <cmath>

#include "engine/application.h"
#include "engine/transform.h"

namespace engine {

float Canvas::ScaleFactorFor(glm::vec2 screen, glm::vec2 reference, float match) {
  if (screen.x <= 0 || screen.y <= 0 || reference.x <= 0 || reference.y <= 0) return 1;
  const float log_w = std::log2(screen.x / reference.x);
  const float log_h = std::log2(screen.y / reference.y);
  // Blending logarithms makes opposite ratios cancel: a width ratio of 2 and a height ratio of 0.5
  // give 1 at match 0.5.
  return std::exp2(log_w + (log_h - log_w) * match);
}

float Canvas::scaleFactor() const {
  const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  return ScaleFactorFor(screen, referenceResolution, matchWidthOrHeight);
}

glm::vec2 Canvas::size() const {
  const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  return screen / scaleFactor();
}

bool Canvas::isRootCanvas() const {
  // Starts at the parent, since the object's own canvas must not count.
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (t->gameObject()->GetComponent<Canvas>()) return false;
  return true;
}

}  // namespace engine
