#pragma once
// RectTransform: the 2D layout of an interface widget, a component that sits
// beside the object's Transform.
//
// Units are canvas units: the root canvas is 1280×720 of them at the reference
// resolution and is scaled with the screen (see Canvas). Anchors are fractions
// of the parent rectangle; the anchored position is the offset of the pivot
// from the anchor reference point; the size delta is the size beyond the
// anchors' spread (the whole size when both anchors coincide).
//
// The Transform's local scale (x, y) scales the widget and its children about
// the pivot, which is how the dialog pop and the button pulse look. Its local
// position and rotation are not used for layout.
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 anchoredPosition{0};
  glm::vec2 sizeDelta{100, 100};

  // Other placements for narrower parents (a tablet, a portrait phone): while
  // the parent is less than `belowWidth` canvas units wide, the values of the
  // entry with the smallest such `belowWidth` stand in for the ones above.
  struct NarrowLayout {
    float belowWidth = 0;
    glm::vec2 anchorMin{0.5f}, anchorMax{0.5f}, pivot{0.5f}, anchoredPosition{0}, sizeDelta{100, 100};
  };
  std::vector<NarrowLayout> narrow;
  // When not negative: a widget (and its children) too big for its parent
  // less this margin on every side is scaled down evenly to fit, and one that
  // would stick out is moved back inside. Panels built for a landscape screen
  // stay whole and reachable on a portrait one.
  float fitMargin = -1;

  // Fills the parent, optionally inset by `inset` canvas units on every side.
  void Stretch(float inset = 0);
  void SetAnchors(glm::vec2 min, glm::vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }

  // The nearest RectTransform above this one (plain Transforms are looked through).
  RectTransform* ParentRect() const;
  // The outermost canvas this widget lives in, or nullptr.
  Canvas* RootCanvas() const;

  // Placement given the parent's placement. Root canvases ignore the parent and
  // fill the screen.
  UiPlacement ResolveIn(const UiPlacement& parent) const;
  UiPlacement Resolve() const;

  // Layout rectangle in canvas units, before local scales.
  UiRect rect() const { return Resolve().rect; }
  glm::vec2 size() const { return rect().size(); }
  // Screen pixels, origin bottom-left, local scales applied.
  UiRect ScreenRect() const { return Resolve().ScreenRect(); }
  bool ContainsScreenPoint(glm::vec2 screen_point) const { return ScreenRect().Contains(screen_point); }
};

// The placement that widgets outside any canvas are laid out in: the screen
// at the default canvas scale.
UiPlacement ScreenPlacement();

}  // namespace engine
