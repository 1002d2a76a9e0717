#pragma once
// Like AnimatorBaseViewAnimation, with the hide trigger fixed to "Hide" and
// callbacks stored as given: showing or hiding without a callback clears the
// stored one.
#include <string>

#include "engine/animation/animation_event_receiver.h"
#include "engine/animation/animator.h"
#include "game/ui/base_view_animation.h"

namespace tombeck {

class GarageViewAnimation : public BaseViewAnimation, public engine::AnimationEventReceiver {
 public:
  static constexpr const char* kHideTrigger = "Hide";

  engine::Ref<engine::Animator> animator;
  DataCallBack callBackShow;
  engine::Callback callBackHide;

  void On_ShowView(DataCallBack callBack) override;
  void On_HideView(engine::Callback callBack) override;

  void OnEvent_AnimationShow();
  void OnEvent_AnimationHide();
  void OnAnimationEvent(const std::string& function) override;
};

}  // namespace tombeck
