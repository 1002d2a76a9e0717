#pragma once
// BaseView: a screen panel of a menu scene, on the view's root object. The
// manager registers it under `viewIndex`; `baseViewAnimation` is its
// transition and is required. Subclasses hook into On_Setup (each time the
// view becomes current, before its show transition; views refresh their
// widgets there), On_Show (after the show transition, after the caller's
// callback) and On_Hide (after the hide transition).
#include <any>
#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "game/ui/base_view_animation.h"
#include "game/ui/param_view.h"
#include "game/ui/view_callbacks.h"
#include "game/ui/view_index.h"

namespace tombeck {

class BaseView : public engine::Component {
 public:
  ViewIndex viewIndex = ViewIndex::EmptyView;
  engine::Ref<BaseViewAnimation> baseViewAnimation;

  virtual void On_Setup(std::shared_ptr<ParamView> /*param*/) {}
  virtual void On_Show(const std::any& /*data*/) {}
  virtual void On_Hide() {}

  // Runs the show transition, then callBack(data), then On_Show(data).
  void OnShow(DataCallBack callBack);
  // Runs the hide transition, then callBack(), then On_Hide().
  void OnHide(engine::Callback callBack);

 private:
  BaseViewAnimation& Transition() const;
};

}  // namespace tombeck
