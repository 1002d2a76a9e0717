#pragma once
// The settings view's "Send analytics" switch: shows and sets the delivery's
// sending switch (a key of its own in the key-value store, not the player
// document). Refreshed whenever the view shows; a change is kept at once.
#include "engine/component.h"

namespace engine {
class Toggle;
}

namespace tombeck {

class AnalyticsSwitch : public engine::Component {
 public:
  engine::Toggle* toggle = nullptr;  // scene-set

 protected:
  void OnEnable() override;
  void Start() override;
};

}  // namespace tombeck
