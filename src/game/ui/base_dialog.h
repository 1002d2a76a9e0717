#pragma once
// BaseDialog: the root component of a dialog template. `index` is the
// dialog's identity; `baseDialogAnimation` its transition (required).
// Subclasses hook into OnSetup (before each show), OnShowComplete (after the
// show transition and the caller's callback) and OnHideComplete (after the
// hide transition and its callback).
#include <memory>

#include "engine/component.h"
#include "engine/object.h"
#include "game/ui/base_dialog_animation.h"
#include "game/ui/dialog_index.h"
#include "game/ui/dialog_param.h"
#include "game/ui/view_callbacks.h"

namespace tombeck {

class BaseDialog : public engine::Component {
 public:
  DialogIndex index = DialogIndex::DialogUnlock;
  engine::Ref<BaseDialogAnimation> baseDialogAnimation;

  virtual void OnSetup(std::shared_ptr<DialogParam> /*param*/) {}
  virtual void OnShowComplete() {}
  virtual void OnHideComplete() {}

  void On_Show(DataCallBack callBack);
  void On_Hide(engine::Callback callBack);

 private:
  BaseDialogAnimation& Transition() const;
};

}  // namespace tombeck
