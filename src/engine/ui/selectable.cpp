/*
 * Holds the state logic of pressable widgets: whether they may react, how a toggle flips and how a
 * slider turns a touch into a value. Pointer handlers check IsInteractable first, while setters
 * called from code do not. Slider changes all pass through Set, which clamps, drops unchanged
 * values, moves the visuals and then notifies, so listeners see a slider already up to date.
 */
#include "engine/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"

namespace engine {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupStateOf(gameObject()).interactable;
}

RectTransform* Selectable::rectTransform() const { return GetComponent<RectTransform>(); }

// ---- Toggle

void Toggle::SetIsOn(bool on) {
  if (on == is_on_) return;
  is_on_ = on;
  UpdateGraphic();
  onValueChanged.Invoke(on);
}

// Refreshes the graphic even when the value is unchanged, which brings a newly assigned check mark
// in line.
void Toggle::SetIsOnWithoutNotify(bool on) {
  is_on_ = on;
  UpdateGraphic();
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (IsInteractable()) SetIsOn(!is_on_);
}

void Toggle::UpdateGraphic() {
  if (Graphic* g = graphic.Get()) g->SetEnabled(is_on_);
}

// ---- Slider

float Slider::Clamp(float v) const {
  // A NaN would pass through std::clamp and compare unequal to the stored value every time.
  if (std::isnan(v)) v = min_;
  // Ordering the bounds keeps std::clamp valid for a reversed range such as 10 to 0.
  v = std::clamp(v, std::min(min_, max_), std::max(min_, max_));
  return whole_ ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(value_);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetRange(float min_value, float max_value) {
  min_ = min_value;
  max_ = max_value;
  Set(value_, true);
  // Set returns early when the value survives the new range, yet its fraction can differ: value 1
  // moves from 1.0 to 0.5 when 0..1 becomes 0..2.
  UpdateVisuals();
}

void Slider::SetWholeNumbers(bool whole) {
  whole_ = whole;
  Set(value_, true);
}

float Slider::normalizedValue() const { return max_ == min_ ? 0.0f : (value_ - min_) / (max_ - min_); }

void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * t); }

void Slider::SetFromScreen(glm::vec2 p) {
  const RectTransform* rt = rectTransform();
  if (!rt) return;
  const UiRect r = rt->ScreenRect();
  if (r.width() <= 0) return;
  // For a slider spanning pixels 100 to 300, a touch at 150 gives 0.25, or value 2 in a range of 0
  // to 8.
  SetNormalizedValue(std::clamp((p.x - r.min.x) / r.width(), 0.0f, 1.0f));
}

void Slider::OnPointerDown(const PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
  if (IsInteractable()) SetFromScreen(e.position);
}

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  if (RectTransform* fill = fillRect.Get()) {
    fill->anchorMin.x = 0;
    fill->anchorMax.x = t;
  }
  if (RectTransform* handle = handleRect.Get()) handle->anchorMin.x = handle->anchorMax.x = t;
}

}  // namespace engine
