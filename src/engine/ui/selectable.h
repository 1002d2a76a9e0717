#pragma once
// Selectable: a widget the player presses (Button, Toggle, Slider). It reacts
// only while interactable: its own flag, its object active and every canvas
// group above it interactable. A non-interactable selectable still takes the
// touch, so nothing below it reacts either.
#include "engine/component.h"
#include "engine/ui/pointer.h"

namespace engine {

class Graphic;
class RectTransform;

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;

  bool IsInteractable() const;
  // A finger is down on it (the renderer may tint it).
  bool IsPressed() const { return pressed_ > 0; }
  RectTransform* rectTransform() const;

  bool HandlesPress() const override { return true; }
  void OnPointerDown(const PointerEventData&) override { ++pressed_; }
  void OnPointerUp(const PointerEventData&) override {
    if (pressed_ > 0) --pressed_;
  }

 protected:
  void OnDisable() override { pressed_ = 0; }

 private:
  int pressed_ = 0;
};

}  // namespace engine
