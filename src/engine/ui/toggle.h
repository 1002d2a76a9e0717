#pragma once
// Toggle: an on/off switch. A click flips it. Its change listeners run only
// when the value actually changes, so setting the value it already has (as a
// view does when it refreshes from saved settings) notifies nobody.
// `graphic` (the check mark) is enabled exactly while the toggle is on.
#include "engine/event.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

namespace engine {

class Toggle : public Selectable {
 public:
  Event<bool> onValueChanged;
  Ref<Graphic> graphic;

  bool isOn() const { return is_on_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void OnPointerClick(const PointerEventData&) override;

 protected:
  void OnEnable() override { UpdateGraphic(); }

 private:
  void UpdateGraphic();
  bool is_on_ = false;
};

}  // namespace engine
