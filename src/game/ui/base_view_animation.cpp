/*
 * Fades a view's canvas group to alpha 1 or 0 and calls back on completion; a missing group throws
 * before a tween starts.
 */
#include "game/ui/base_view_animation.h"

#include <stdexcept>

#include "engine/ui/ui_tweens.h"

namespace tombeck {
namespace {
engine::CanvasGroup* GroupOf(const BaseViewAnimation& a) {
  if (engine::CanvasGroup* group = a.canvasGroup.Get()) return group;
  throw std::logic_error("BaseViewAnimation on '" + a.name() + "' has no canvasGroup to fade");
}
}  // namespace

void BaseViewAnimation::On_ShowView(DataCallBack callBack) {
  // Show passes an empty std::any, so On_Show hooks behind this transition get no data.
  engine::TweenAlpha(GroupOf(*this), 1, kFadeSeconds)->OnComplete([callBack] { engine::Call(callBack, std::any{}); });
}

void BaseViewAnimation::On_HideView(engine::Callback callBack) {
  engine::TweenAlpha(GroupOf(*this), 0, kFadeSeconds)->OnComplete([callBack] { engine::Call(callBack); });
}

}  // namespace tombeck
