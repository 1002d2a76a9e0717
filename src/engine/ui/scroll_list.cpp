/*
 * Stacks the content's active children from the top down, measures their total height and slides
 * the content by a clamped offset. Dragging and SetScrollPosition just store a wanted offset and
 * call Layout. Layout places the rows first and clamps last, because MaxScroll reads the height
 * just measured.
 */
#include "engine/ui/scroll_list.h"

#include <algorithm>

#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ScrollList::Layout() {
  RectTransform* c = content.Get();
  if (!c) return;
  float y = paddingTop;
  bool first = true;
  for (Transform* t : c->transform()->children()) {
    GameObject* go = t->gameObject();
    if (go->isDestroyed() || !go->activeSelf()) continue;
    auto* item = go->GetComponent<RectTransform>();
    if (!item) continue;
    if (!first) y += spacing;
    first = false;
    item->anchorMin = {0, 1};
    item->anchorMax = {1, 1};
    item->pivot = {0.5f, 1};
    item->anchoredPosition = {0, -y};
    // With the anchors spread over the full width, zero extra width means exactly the content's
    // width; y stays, being the row's own height.
    item->sizeDelta.x = 0;
    y += item->sizeDelta.y;
  }
  content_height_ = y + paddingBottom;
  scroll_ = std::clamp(scroll_, 0.0f, MaxScroll());
  c->anchorMin = {0, 1};
  c->anchorMax = {1, 1};
  c->pivot = {0.5f, 1};
  c->sizeDelta = {0, content_height_};
  c->anchoredPosition = {0, scroll_};
}

float ScrollList::MaxScroll() const {
  const auto* viewport = GetComponent<RectTransform>();
  const float visible = viewport ? viewport->rect().height() : 0.0f;
  return std::max(0.0f, content_height_ - visible);
}

void ScrollList::SetScrollPosition(float position) {
  scroll_ = position;
  Layout();
}

void ScrollList::OnDrag(const PointerEventData& e) {
  const auto* viewport = GetComponent<RectTransform>();
  if (!viewport) return;
  // Converts screen pixels to canvas units: at scale 1.5, a 30 pixel drag scrolls 20 units.
  const float pixels_per_unit = viewport->Resolve().mapping.scale.y;
  if (pixels_per_unit <= 0) return;
  // The content follows the finger: dragging up brings later rows into view.
  SetScrollPosition(scroll_ + e.delta.y / pixels_per_unit);
}

}  // namespace engine
