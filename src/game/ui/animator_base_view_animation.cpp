/*
 * Stores the callbacks and starts the hide clip; the callbacks run later, from the animation
 * events handled in the base class.
 */
#include "game/ui/animator_base_view_animation.h"

#include <utility>

namespace tombeck {

void AnimatorBaseViewAnimation::On_ShowView(DataCallBack callBack) {
  if (callBack) callBackShow = std::move(callBack);
}

void AnimatorBaseViewAnimation::On_HideView(engine::Callback callBack) {
  // Comes first, so a missing animator throws before the stored hide callback is replaced.
  RequireAnimator()->SetTrigger(AnimName);
  if (callBack) callBackHide = std::move(callBack);
}

}  // namespace tombeck
