#pragma once
// ViewMgr: shows exactly one view of a menu scene at a time. A switch hides
// the current view (its transition, then its object is deactivated), activates
// the next view, sets it up with the parameter and plays its show transition;
// the caller's callback runs once the new view is fully shown, before the
// view's own On_Show.
//
// Views are registered from `viewDatas` when the manager is created, and the
// manager then switches to HomeView. The views belong to the scene; the
// manager only refers to them. A switch asked for while another is still in
// its transition is not queued: it starts a second hide on whatever view is
// current then (callers issue one switch per button press).
#include <map>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/transform.h"
#include "game/frame/base/singleton.h"
#include "game/ui/base_view.h"
#include "game/ui/param_view.h"
#include "game/ui/view_callbacks.h"
#include "game/ui/view_index.h"

namespace tombeck {

class ViewMgr : public Varnholt::Base::DesignPattern::SceneSingleton<ViewMgr> {
 public:
  engine::Ref<engine::Transform> anchorView;
  std::map<ViewIndex, engine::Ref<BaseView>> dictionary_View;
  engine::Ref<BaseView> _nowView;
  std::vector<engine::Ref<BaseView>> viewDatas;

  // Throws std::out_of_range, before anything is hidden, when no view is
  // registered under viewIndex.
  void SwitchView(ViewIndex viewIndex, std::shared_ptr<ParamView> param = nullptr, DataCallBack callBack = {});
  // Hides the current view and leaves none current; callBack(none) after the
  // hide. With no current view nothing happens and callBack never runs.
  void HideCurrentView(DataCallBack callBack = {});

 protected:
  void Awake() override;

 private:
  BaseView* Registered(ViewIndex viewIndex) const;
  void ShowNext(BaseView* next, std::shared_ptr<ParamView> param, DataCallBack callBack);
};

}  // namespace tombeck
