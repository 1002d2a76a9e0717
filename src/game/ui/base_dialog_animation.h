#pragma once
// BaseDialogAnimation: the dialog transition. It scales the dialog's own
// rectangle from its current scale to 1 (show) or 0 (hide) over 0.25 s of
// unscaled time, so dialogs open and close while the game's time scale is 0.
// A template stored at scale 1 therefore shows without a pop the first time.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "game/ui/view_callbacks.h"

namespace tombeck {

class BaseDialogAnimation : public engine::Component {
 public:
  static constexpr float kScaleSeconds = 0.25f;

  engine::Ref<engine::RectTransform> _rectTransform;

  virtual void OnShowView(DataCallBack callBack);
  virtual void OnHideView(engine::Callback callBack);

 protected:
  void Awake() override;

 private:
  engine::Transform* Target();
};

}  // namespace tombeck
