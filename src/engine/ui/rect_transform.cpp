/*
 * Turns anchors, pivot and size into a rectangle in canvas units plus a mapping to screen pixels.
 * Resolve climbs to the nearest ancestor with a RectTransform until it meets a root canvas or runs
 * out of parents, and ResolveIn then lays out each level on the way back down. Nothing is stored,
 * so each call reflects the current screen and fields.
 */
#include "engine/ui/rect_transform.h"

#include <algorithm>

#include "engine/application.h"
#include "engine/transform.h"
#include "engine/ui/canvas.h"

namespace engine {
namespace {

UiPlacement RootPlacement(const Canvas& canvas) {
  const float scale = canvas.scaleFactor();
  return UiPlacement{UiRect{glm::vec2(0), canvas.size()}, UiMapping{glm::vec2(scale), glm::vec2(0)}};
}

}  // namespace

void RectTransform::Stretch(float inset) {
  anchorMin = glm::vec2(0);
  anchorMax = glm::vec2(1);
  pivot = glm::vec2(0.5f);
  anchoredPosition = glm::vec2(0);
  // The size is added to the anchored span, so an inset of 10 takes 20 off, shared evenly by the
  // centred pivot.
  sizeDelta = glm::vec2(-2 * inset);
}

RectTransform* RectTransform::ParentRect() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt;
  return nullptr;
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  // Does not stop at the first canvas: the last one found is the topmost.
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

UiPlacement RectTransform::ResolveIn(const UiPlacement& parent) const {
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return RootPlacement(*canvas);
  const glm::vec2 parent_size = parent.rect.size();
  const NarrowLayout* alt = nullptr;
  // The smallest threshold above the parent's width wins. With 600 and 900, a width of 500 takes
  // 600, 700 takes 900, and 1000 keeps the normal fields.
  for (const NarrowLayout& n : narrow)
    if (parent_size.x < n.belowWidth && (!alt || n.belowWidth < alt->belowWidth)) alt = &n;
  const glm::vec2 a_min = alt ? alt->anchorMin : anchorMin;
  const glm::vec2 a_max = alt ? alt->anchorMax : anchorMax;
  const glm::vec2 piv = alt ? alt->pivot : pivot;
  const glm::vec2 offset = alt ? alt->anchoredPosition : anchoredPosition;
  const glm::vec2 delta = alt ? alt->sizeDelta : sizeDelta;
  const glm::vec2 anchor_lo = parent.rect.min + a_min * parent_size;
  const glm::vec2 anchor_hi = parent.rect.min + a_max * parent_size;
  // With equal anchors the size is delta alone; with anchors 0 and 1 in a parent 1280 wide, a
  // delta of -20 gives 1260.
  const glm::vec2 size = (anchor_hi - anchor_lo) + delta;
  glm::vec2 pivot_point = anchor_lo + (anchor_hi - anchor_lo) * piv + offset;
  const glm::vec3 s = transform()->localScale();
  glm::vec2 scale(s.x, s.y);
  if (fitMargin >= 0 && size.x > 0 && size.y > 0) {
    // Fit the laid-out box (local scale included) into the parent's inset
    // rectangle: shrink about the pivot, then slide the pivot so the box
    // lies inside.
    const UiRect room{parent.rect.min + fitMargin, parent.rect.max - fitMargin};
    const glm::vec2 shown = glm::max(size * glm::abs(scale), glm::vec2(1e-6f));  // a widget scaled to nothing fits
    // One factor for both axes keeps the proportions, and the cap of 1 means it never enlarges. A
    // box 200 wide in a room 100 wide gives 0.5. A margin that leaves no room gives 0.
    const float fit = std::min({1.0f, std::max(room.width(), 0.0f) / shown.x, std::max(room.height(), 0.0f) / shown.y});
    scale *= fit;
    const glm::vec2 fitted = size * glm::abs(scale);
    const glm::vec2 lo = pivot_point - piv * fitted;
    const glm::vec2 hi = lo + fitted;
    // Measured after shrinking, so the box can fit: one that starts 5 units below the room's
    // minimum moves up by 5.
    pivot_point += glm::max(room.min - lo, glm::vec2(0)) - glm::max(hi - room.max, glm::vec2(0));
  }
  UiPlacement out;
  // The rectangle keeps the unscaled size and the scale goes only into the mapping, so children
  // are laid out in unscaled units and inherit the scale when drawn.
  out.rect.min = pivot_point - piv * size;
  out.rect.max = out.rect.min + size;
  out.mapping = parent.mapping.ScaledAbout(pivot_point, scale);
  return out;
}

UiPlacement RectTransform::Resolve() const {
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return RootPlacement(*canvas);
  const RectTransform* parent = ParentRect();
  return ResolveIn(parent ? parent->Resolve() : ScreenPlacement());
}

UiPlacement ScreenPlacement() {
  const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  // The same reference size and match as Canvas's defaults, so a widget outside any canvas is
  // scaled like one in a default canvas.
  const float scale = Canvas::ScaleFactorFor(screen, glm::vec2(1280, 720), 0.5f);
  return UiPlacement{UiRect{glm::vec2(0), screen / scale}, UiMapping{glm::vec2(scale), glm::vec2(0)}};
}

}  // namespace engine
