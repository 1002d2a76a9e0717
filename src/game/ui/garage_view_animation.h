#pragma once
// Like AnimatorBaseViewAnimation, with the hide trigger fixed to "Hide" and
// callbacks stored as given: showing or hiding without a callback clears the
// stored one.
#include <string>

#include "game/ui/animator_view_animation.h"

namespace tombeck {

class GarageViewAnimation : public AnimatorViewAnimation {
 public:
  static constexpr const char* kHideTrigger = "Hide";

  void On_ShowView(DataCallBack callBack) override;
  void On_HideView(engine::Callback callBack) override;
};

}  // namespace tombeck
