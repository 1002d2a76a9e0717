#include "engine/ui/rect_transform.h"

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
  sizeDelta = glm::vec2(-2 * inset);
}

RectTransform* RectTransform::ParentRect() const {
  for (Transform* t = transform()->parent(); t; t = t->parent())
    if (auto* rt = t->gameObject()->GetComponent<RectTransform>()) return rt;
  return nullptr;
}

Canvas* RectTransform::RootCanvas() const {
  Canvas* root = nullptr;
  for (Transform* t = transform(); t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

UiPlacement RectTransform::ResolveIn(const UiPlacement& parent) const {
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return RootPlacement(*canvas);
  const glm::vec2 parent_size = parent.rect.size();
  const glm::vec2 anchor_lo = parent.rect.min + anchorMin * parent_size;
  const glm::vec2 anchor_hi = parent.rect.min + anchorMax * parent_size;
  const glm::vec2 size = (anchor_hi - anchor_lo) + sizeDelta;
  const glm::vec2 pivot_point = anchor_lo + (anchor_hi - anchor_lo) * pivot + anchoredPosition;
  UiPlacement out;
  out.rect.min = pivot_point - pivot * size;
  out.rect.max = out.rect.min + size;
  const glm::vec3 s = transform()->localScale();
  out.mapping = parent.mapping.ScaledAbout(pivot_point, glm::vec2(s.x, s.y));
  return out;
}

UiPlacement RectTransform::Resolve() const {
  if (auto* canvas = GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) return RootPlacement(*canvas);
  const RectTransform* parent = ParentRect();
  return ResolveIn(parent ? parent->Resolve() : ScreenPlacement());
}

UiPlacement ScreenPlacement() {
  const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
  const float scale = Canvas::ScaleFactorFor(screen, glm::vec2(1280, 720), 0.5f);
  return UiPlacement{UiRect{glm::vec2(0), screen / scale}, UiMapping{glm::vec2(scale), glm::vec2(0)}};
}

}  // namespace engine
