#include "game/ui/animator_base_view_animation.h"

#include "game/ui/view_animation_events.h"

namespace tombeck {

void AnimatorBaseViewAnimation::On_ShowView(DataCallBack callBack) {
  if (callBack) callBackShow = std::move(callBack);
}

void AnimatorBaseViewAnimation::On_HideView(engine::Callback callBack) {
  RequireAnimator(animator, *this)->SetTrigger(AnimName);
  if (callBack) callBackHide = std::move(callBack);
}

// Copies first: the callback may store a new one while it runs.
void AnimatorBaseViewAnimation::OnEvent_AnimationShow() {
  const DataCallBack cb = callBackShow;
  engine::Call(cb, std::any{});
}

void AnimatorBaseViewAnimation::OnEvent_AnimationHide() {
  const engine::Callback cb = callBackHide;
  engine::Call(cb);
}

void AnimatorBaseViewAnimation::OnAnimationEvent(const std::string& function) {
  DispatchViewAnimationEvent(*this, function);
}

}  // namespace tombeck
