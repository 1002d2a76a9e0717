/*
 * Keeps one current view and moves to the next through callbacks: the target is looked up, the
 * current view is asked to hide, and only its hide callback deactivates it and shows the next.
 * Awake fills the registry before its first switch, which needs HomeView in it.
 */
#include "game/ui/view_mgr.h"

#include <stdexcept>

namespace tombeck {

void ViewMgr::Awake() {
  for (const engine::Ref<BaseView>& view : viewDatas)
    if (BaseView* v = view.Get()) dictionary_View[v->viewIndex] = view;
  SwitchView(ViewIndex::HomeView, nullptr, {});
}

BaseView* ViewMgr::Registered(ViewIndex viewIndex) const {
  auto it = dictionary_View.find(viewIndex);
  if (it == dictionary_View.end() || !it->second)
    throw std::out_of_range("ViewMgr.SwitchView: no view is registered under " + ViewIndexName(viewIndex));
  return it->second.Get();
}

void ViewMgr::SwitchView(ViewIndex viewIndex, std::shared_ptr<ParamView> param, DataCallBack callBack) {
  BaseView* next = Registered(viewIndex);
  BaseView* now = _nowView.Get();
  if (!now) {
    ShowNext(next, std::move(param), std::move(callBack));
    return;
  }
  // Holds engine references and checks them when the hide ends, as the manager or the next view
  // may be gone by then.
  now->OnHide([self = engine::Ref<ViewMgr>(this), next = engine::Ref<BaseView>(next), param, callBack] {
    ViewMgr* mgr = self.Get();
    if (!mgr) return;
    // The view current now, which is the one that was hidden unless another switch ran meanwhile.
    if (BaseView* old = mgr->_nowView.Get()) old->gameObject()->SetActive(false);
    if (BaseView* n = next.Get()) mgr->ShowNext(n, param, callBack);
  });
}

void ViewMgr::ShowNext(BaseView* next, std::shared_ptr<ParamView> param, DataCallBack callBack) {
  _nowView = next;
  // Activation comes first because a view may fetch in Awake what On_Setup reads, as SettingView
  // does with its record.
  next->gameObject()->SetActive(true);
  next->On_Setup(std::move(param));
  next->OnShow([callBack](const std::any& data) { engine::Call(callBack, data); });
}

void ViewMgr::HideCurrentView(DataCallBack callBack) {
  BaseView* now = _nowView.Get();
  if (!now) return;
  now->OnHide([self = engine::Ref<ViewMgr>(this), callBack] {
    ViewMgr* mgr = self.Get();
    if (!mgr) return;
    if (BaseView* current = mgr->_nowView.Get()) current->gameObject()->SetActive(false);
    // Cleared before the callback, so a SwitchView made from it goes straight to showing.
    mgr->_nowView.Reset();
    engine::Call(callBack, std::any{});
  });
}

}  // namespace tombeck
