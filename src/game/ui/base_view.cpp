/*
 * Plays a view's transition and, once it ends, runs the caller's callback and then the view's own
 * hook; a view without a transition throws.
 */
#include "game/ui/base_view.h"

#include <stdexcept>

namespace tombeck {

BaseViewAnimation& BaseView::Transition() const {
  if (BaseViewAnimation* a = baseViewAnimation.Get()) return *a;
  throw std::logic_error("view '" + name() + "' (" + ViewIndexName(viewIndex) +
                         ") has no baseViewAnimation and cannot be shown or hidden");
}

void BaseView::OnShow(DataCallBack callBack) {
  Transition().On_ShowView([self = engine::Ref<BaseView>(this), callBack](const std::any& data) {
    engine::Call(callBack, data);
    // The Ref is read only after callBack has run, since that callback may destroy the view.
    if (BaseView* view = self.Get()) view->On_Show(data);
  });
}

void BaseView::OnHide(engine::Callback callBack) {
  Transition().On_HideView([self = engine::Ref<BaseView>(this), callBack] {
    engine::Call(callBack);
    if (BaseView* view = self.Get()) view->On_Hide();
  });
}

}  // namespace tombeck
