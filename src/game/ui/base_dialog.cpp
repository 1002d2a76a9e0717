/*
 * Runs a dialog's show and hide through its transition component, calling the caller's callback
 * first and the dialog's own completion method second.
 */
#include "game/ui/base_dialog.h"

#include <stdexcept>

namespace tombeck {

BaseDialogAnimation& BaseDialog::Transition() const {
  if (BaseDialogAnimation* a = baseDialogAnimation.Get()) return *a;
  throw std::logic_error("dialog '" + name() + "' (" + DialogIndexName(index) + ") has no baseDialogAnimation");
}

void BaseDialog::On_Show(DataCallBack callBack) {
  // Captures a Ref instead of a bare this because the callback may destroy the dialog; Get is
  // tested afterwards, before OnShowComplete is called.
  Transition().OnShowView([self = engine::Ref<BaseDialog>(this), callBack](const std::any& data) {
    engine::Call(callBack, data);
    if (BaseDialog* d = self.Get()) d->OnShowComplete();
  });
}

void BaseDialog::On_Hide(engine::Callback callBack) {
  Transition().OnHideView([self = engine::Ref<BaseDialog>(this), callBack] {
    engine::Call(callBack);
    if (BaseDialog* d = self.Get()) d->OnHideComplete();
  });
}

}  // namespace tombeck
