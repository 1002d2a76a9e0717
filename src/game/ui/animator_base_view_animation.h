#pragma once
// A view transition played by the view's animator. The show clip is the
// animator's entry state, so it plays when the view's object is activated;
// hiding sets the trigger named by `AnimName`. The ends of the clips are
// reported by animation events ("OnEvent_AnimationShow",
// "OnEvent_AnimationHide"), which reach this component only when it sits on
// the animator's object. A clip without its event never finishes the switch.
//
// Stored callbacks are kept after they ran: a show event that fires again (a
// looping clip, or the animator re-entering its show state) runs the stored
// show callback again. Showing without a callback keeps the stored one.
#include <string>

#include "game/ui/animator_view_animation.h"

namespace tombeck {

class AnimatorBaseViewAnimation : public AnimatorViewAnimation {
 public:
  std::string AnimName;

  void On_ShowView(DataCallBack callBack) override;
  void On_HideView(engine::Callback callBack) override;
};

}  // namespace tombeck
