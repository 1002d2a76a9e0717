#pragma once
// BaseViewAnimation: how a view comes into sight and leaves it. This base
// fades the view's canvas group from its current alpha to 1 (show) or 0 (hide)
// over 0.5 s of game time and then calls back. Subclasses replace the
// transition; the manager and the views never know which one runs.
#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/canvas_group.h"
#include "game/ui/view_callbacks.h"

namespace tombeck {

class BaseViewAnimation : public engine::Component {
 public:
  static constexpr float kFadeSeconds = 0.5f;

  engine::Ref<engine::CanvasGroup> canvasGroup;

  virtual void On_ShowView(DataCallBack callBack);
  virtual void On_HideView(engine::Callback callBack);
};

}  // namespace tombeck
