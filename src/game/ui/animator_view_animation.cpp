/*
 * Routes animation events by name to the stored show or hide callback, and gives derived
 * transitions a checked way to reach their animator.
 */
#include "game/ui/animator_view_animation.h"

#include <stdexcept>
#include <utility>

namespace tombeck {

// Copies first: the callback may store a new one while it runs.
void AnimatorViewAnimation::OnEvent_AnimationShow() {
  const DataCallBack cb = callBackShow;
  // The show callback expects a data argument and a clip event carries none, so it receives an
  // empty std::any.
  engine::Call(cb, std::any{});
}

void AnimatorViewAnimation::OnEvent_AnimationHide() {
  const engine::Callback cb = callBackHide;
  engine::Call(cb);
}

void AnimatorViewAnimation::OnAnimationEvent(const std::string& function) {
  if (function == "OnEvent_AnimationShow")
    OnEvent_AnimationShow();
  else if (function == "OnEvent_AnimationHide")
    OnEvent_AnimationHide();
}

engine::Animator* AnimatorViewAnimation::RequireAnimator() const {
  if (engine::Animator* a = animator.Get()) return a;
  // The class and object names in the message point to the component whose animator is not set.
  throw std::logic_error(ClassName() + " on '" + name() + "' has no animator");
}

}  // namespace tombeck
