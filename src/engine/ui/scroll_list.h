#pragma once
// ScrollList: a vertical list. The list's own rectangle is the viewport; the
// active children of `content` are stacked top-down in sibling order (each
// keeps its own height, stretched to the content's width), and a vertical drag
// anywhere on the list scrolls them. Nothing outside the viewport is drawn or
// hit. The scroll position is in canvas units from the top, clamped to what
// the content allows; there is no inertia, so a replayed drag always lands on
// the same row.
//
// The layout is applied every frame and before every walk of the interface
// tree, so items added in a handler are in place for the next touch.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/pointer.h"

namespace engine {

class RectTransform;

class ScrollList : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;
  float spacing = 8;
  float paddingTop = 8;
  float paddingBottom = 8;

  float scrollPosition() const { return scroll_; }
  void SetScrollPosition(float position);
  float MaxScroll() const;
  float contentHeight() const { return content_height_; }

  void Layout();

  bool HandlesDrag() const override { return true; }
  void OnDrag(const PointerEventData& e) override;

 protected:
  void OnEnable() override { Layout(); }
  void LateUpdate() override { Layout(); }

 private:
  float scroll_ = 0;
  float content_height_ = 0;
};

}  // namespace engine
