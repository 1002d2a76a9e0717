#pragma once
// What the two animator view transitions share: the animator they play, the
// stored show and hide callbacks, and the two animation events of their
// clips. A clip event named "OnEvent_AnimationShow" or "OnEvent_AnimationHide"
// calls the operation of that name; other names are ignored.
#include <string>

#include "engine/animation/animation_event_receiver.h"
#include "engine/animation/animator.h"
#include "engine/object.h"
#include "game/ui/base_view_animation.h"

namespace tombeck {

class AnimatorViewAnimation : public BaseViewAnimation, public engine::AnimationEventReceiver {
 public:
  engine::Ref<engine::Animator> animator;
  DataCallBack callBackShow;
  engine::Callback callBackHide;

  void OnEvent_AnimationShow();
  void OnEvent_AnimationHide();
  void OnAnimationEvent(const std::string& function) override;

 protected:
  // The animator this transition plays; a transition without one cannot run.
  engine::Animator* RequireAnimator() const;
};

}  // namespace tombeck
