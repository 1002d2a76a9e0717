/*
 * Creates the configured dialogs once and moves them between hidden and shown. Open and Forget
 * keep dialogShows in step with what is on screen, while currentDialog names the dialog that the
 * next ShowDialog replaces. Hiding is asynchronous: the object is deactivated in the transition's
 * callback, which holds Refs and checks them, because the manager or a dialog may be gone by then.
 * Awake must have filled dicDialog before a show or hide request.
 */
#include "game/ui/dialog_manager.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "engine/resources.h"
#include "game/ui/dialog_config.h"

namespace tombeck {

void DialogManager::Awake() {
  for (DialogIndex index : DialogConfig::indices) {
    const std::string path = kTemplateFolder + DialogIndexName(index);
    engine::GameObject* made = engine::Resources::Instantiate(path, anchorView.Get());
    if (!made) throw std::runtime_error("DialogManager: no dialog template at " + path);
    made->SetActive(false);
    auto* dialog = made->GetComponent<BaseDialog>();
    if (!dialog) throw std::runtime_error("DialogManager: the template at " + path + " has no BaseDialog");
    dicDialog[index] = dialog;
  }
}

BaseDialog* DialogManager::Created(DialogIndex index) const {
  auto it = dicDialog.find(index);
  // An entry whose dialog has been destroyed counts as not created, so callers get a usable
  // pointer or an exception.
  if (it == dicDialog.end() || !it->second)
    throw std::out_of_range("DialogManager: no dialog was created for " + DialogIndexName(index));
  return it->second.Get();
}

// Activates d on top of its siblings, sets it up, starts its show and lists it.
void DialogManager::Open(BaseDialog* d, std::shared_ptr<DialogParam> param, DataCallBack callBack) {
  d->transform()->SetAsLastSibling();
  d->gameObject()->SetActive(true);
  // Set before OnSetup and On_Show, so code run by either already finds d as the current dialog.
  currentDialog = d;
  d->OnSetup(std::move(param));
  d->On_Show(std::move(callBack));
  dialogShows.emplace_back(d);
}

// Removes the first entry of d from the shown list.
void DialogManager::Forget(BaseDialog* d) {
  auto it = std::find(dialogShows.begin(), dialogShows.end(), engine::Ref<BaseDialog>(d));
  if (it != dialogShows.end()) dialogShows.erase(it);
}

void DialogManager::ShowDialog(DialogIndex index, std::shared_ptr<DialogParam> param, DataCallBack callBack) {
  BaseDialog* d = Created(index);
  BaseDialog* current = currentDialog.Get();
  if (!current) {
    Open(d, std::move(param), std::move(callBack));
    return;
  }
  // Asking for the dialog that is already current hides it and then opens it again with the new
  // param.
  current->On_Hide([self = engine::Ref<DialogManager>(this), old = engine::Ref<BaseDialog>(current),
                    next = engine::Ref<BaseDialog>(d), param, callBack] {
    DialogManager* mgr = self.Get();
    if (!mgr) return;
    if (BaseDialog* o = old.Get()) {
      mgr->Forget(o);
      o->gameObject()->SetActive(false);
    }
    if (BaseDialog* n = next.Get()) mgr->Open(n, param, callBack);
  });
}

void DialogManager::ShowDialogBack(DialogIndex index, std::shared_ptr<DialogParam> param, DataCallBack callBack) {
  Open(Created(index), std::move(param), std::move(callBack));
}

void DialogManager::HideDialog(DialogIndex index) {
  BaseDialog* d = Created(index);
  // Hiding a dialog that lies beneath the current one leaves currentDialog alone.
  if (currentDialog == d) currentDialog.Reset();
  d->On_Hide([self = engine::Ref<DialogManager>(this), dialog = engine::Ref<BaseDialog>(d)] {
    DialogManager* mgr = self.Get();
    BaseDialog* o = dialog.Get();
    if (!mgr || !o) return;
    mgr->Forget(o);
    o->gameObject()->SetActive(false);
  });
}

void DialogManager::HideAllDialog() {
  currentDialog.Reset();
  // Iterates over a copy, so a change to dialogShows during the hides can't invalidate the loop.
  const auto shown = dialogShows;
  for (const engine::Ref<BaseDialog>& ref : shown) {
    if (BaseDialog* d = ref.Get()) {
      d->On_Hide({});
      d->gameObject()->SetActive(false);
    }
  }
  dialogShows.clear();
}

}  // namespace tombeck
