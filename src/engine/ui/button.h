#pragma once
// Button: runs its click listeners when a touch begins and ends on it, with
// the "click" sound.
#include "engine/application.h"
#include "engine/event.h"
#include "engine/ui/selectable.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;

  void OnPointerClick(const PointerEventData&) override {
    if (!IsInteractable()) return;
    Audio::Play("click");
    onClick.Invoke();
  }
};

}  // namespace engine
