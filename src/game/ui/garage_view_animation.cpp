#include "game/ui/garage_view_animation.h"

#include "game/ui/view_animation_events.h"

namespace tombeck {

void GarageViewAnimation::On_ShowView(DataCallBack callBack) { callBackShow = std::move(callBack); }

void GarageViewAnimation::On_HideView(engine::Callback callBack) {
  RequireAnimator(animator, *this)->SetTrigger(kHideTrigger);
  callBackHide = std::move(callBack);
}

// Copies first: the callback may store a new one while it runs.
void GarageViewAnimation::OnEvent_AnimationShow() {
  const DataCallBack cb = callBackShow;
  engine::Call(cb, std::any{});
}

void GarageViewAnimation::OnEvent_AnimationHide() {
  const engine::Callback cb = callBackHide;
  engine::Call(cb);
}

void GarageViewAnimation::OnAnimationEvent(const std::string& function) { DispatchViewAnimationEvent(*this, function); }

}  // namespace tombeck
