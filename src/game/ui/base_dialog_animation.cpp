/*
 * Tweens the dialog's scale to 1 or 0 and runs the caller's callback when the tween completes;
 * both directions get their transform from Target(), which throws before a tween is made.
 */
#include "game/ui/base_dialog_animation.h"

#include <stdexcept>

#include "engine/transform.h"
#include "engine/tween.h"

namespace tombeck {

void BaseDialogAnimation::Awake() { _rectTransform = GetComponent<engine::RectTransform>(); }

engine::Transform* BaseDialogAnimation::Target() {
  // A template that is built inactive has not run Awake before its first show.
  if (!_rectTransform) _rectTransform = GetComponent<engine::RectTransform>();
  if (engine::RectTransform* rt = _rectTransform.Get()) return rt->transform();
  throw std::logic_error("BaseDialogAnimation on '" + name() + "' has no RectTransform to scale");
}

void BaseDialogAnimation::OnShowView(DataCallBack callBack) {
  // SetUpdate(true) keeps the tween running at time scale 0. The show has no data to report, so
  // callBack receives an empty std::any.
  engine::Tween::Scale(Target(), 1, kScaleSeconds)->SetUpdate(true)->OnComplete([callBack] {
    engine::Call(callBack, std::any{});
  });
}

void BaseDialogAnimation::OnHideView(engine::Callback callBack) {
  engine::Tween::Scale(Target(), 0, kScaleSeconds)->SetUpdate(true)->OnComplete([callBack] { engine::Call(callBack); });
}

}  // namespace tombeck
