#pragma once
// Button: runs its click listeners when a touch begins and ends on it.
#include "engine/ui/selectable.h"
#include "engine/event.h"

namespace engine {

class Button : public Selectable {
 public:
  Event<> onClick;

  void OnPointerClick(const PointerEventData&) override {
    if (IsInteractable()) onClick.Invoke();
  }
};

}  // namespace engine
