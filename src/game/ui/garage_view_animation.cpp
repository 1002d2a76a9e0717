/*
 * Show only stores its callback, while hide fires the animator's trigger first and then stores the
 * callback.
 */
#include "game/ui/garage_view_animation.h"

#include <utility>

namespace tombeck {

void GarageViewAnimation::On_ShowView(DataCallBack callBack) { callBackShow = std::move(callBack); }

void GarageViewAnimation::On_HideView(engine::Callback callBack) {
  RequireAnimator()->SetTrigger(kHideTrigger);
  callBackHide = std::move(callBack);
}

}  // namespace tombeck
