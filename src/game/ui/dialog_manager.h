#pragma once
// DialogManager: creates every dialog of DialogConfig::indices once, from the
// template at "Dialog/<name>", inactive under `anchorView`, and shows and hides
// them. ShowDialog replaces the current dialog (it closes first); ShowDialogBack
// stacks a dialog over whatever is open. `currentDialog` is only the most
// recently opened one: hiding it leaves none current even when dialogs stay
// open beneath. Requests are not queued: a second ShowDialog during a running
// replacement starts a second hide of the same current dialog.
#include <map>
#include <memory>
#include <vector>

#include "engine/object.h"
#include "engine/transform.h"
#include "game/frame/base/singleton.h"
#include "game/ui/base_dialog.h"
#include "game/ui/dialog_index.h"
#include "game/ui/dialog_param.h"
#include "game/ui/view_callbacks.h"

namespace tombeck {

class DialogManager : public Varnholt::Base::DesignPattern::SceneSingleton<DialogManager> {
 public:
  static constexpr const char* kTemplateFolder = "Dialog/";

  engine::Ref<engine::Transform> anchorView;
  std::map<DialogIndex, engine::Ref<BaseDialog>> dicDialog;
  std::vector<engine::Ref<BaseDialog>> dialogShows;
  engine::Ref<BaseDialog> currentDialog;

  // Each throws std::out_of_range, before anything changes, for an index
  // that has no dialog (DialogDailyReward).
  void ShowDialog(DialogIndex index, std::shared_ptr<DialogParam> param = nullptr, DataCallBack callBack = {});
  void ShowDialogBack(DialogIndex index, std::shared_ptr<DialogParam> param = nullptr, DataCallBack callBack = {});
  void HideDialog(DialogIndex index);
  // Closes every shown dialog at once; their hide transitions still run to
  // their end on the inactive objects.
  void HideAllDialog();

 protected:
  // Throws std::runtime_error naming the path of a template that is missing
  // or has no BaseDialog.
  void Awake() override;

 private:
  BaseDialog* Created(DialogIndex index) const;
  void Open(BaseDialog* d, std::shared_ptr<DialogParam> param, DataCallBack callBack);
  void Forget(BaseDialog* d);
};

}  // namespace tombeck
