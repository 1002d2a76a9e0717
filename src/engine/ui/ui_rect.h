#pragma once
// Axis-aligned rectangles of the interface, and the 2D placement that maps a
// widget's layout space to screen pixels (origin bottom-left, as touches are).
#include <glm/glm.hpp>

namespace engine {

struct UiRect {
  glm::vec2 min{0};
  glm::vec2 max{0};

  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  glm::vec2 size() const { return max - min; }
  glm::vec2 center() const { return (min + max) * 0.5f; }
  // Edges included, so a touch on the border of a button still hits it.
  bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  UiRect Intersect(const UiRect& o) const {
    UiRect r{glm::max(min, o.min), glm::min(max, o.max)};
    r.max = glm::max(r.max, r.min);
    return r;
  }
  friend bool operator==(const UiRect&, const UiRect&) = default;
};

// screen = offset + scale * p, for p in the root canvas's layout units.
// Local scales of the transforms on the way down are folded in.
struct UiMapping {
  glm::vec2 scale{1};
  glm::vec2 offset{0};

  glm::vec2 Apply(glm::vec2 p) const { return offset + scale * p; }
  UiRect Apply(const UiRect& r) const {
    const glm::vec2 a = Apply(r.min), b = Apply(r.max);
    return UiRect{glm::min(a, b), glm::max(a, b)};
  }
  // This mapping followed by a scale of `s` about `pivot` (both in layout units).
  UiMapping ScaledAbout(glm::vec2 pivot, glm::vec2 s) const {
    return UiMapping{scale * s, offset + scale * pivot * (glm::vec2(1) - s)};
  }
};

// Where a widget is: its layout rectangle (canvas units, before local scales)
// and the mapping of that layout space to the screen.
struct UiPlacement {
  UiRect rect;
  UiMapping mapping;

  UiRect ScreenRect() const { return mapping.Apply(rect); }
};

}  // namespace engine
