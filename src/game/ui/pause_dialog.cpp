#include "game/ui/pause_dialog.h"

#include "engine/engine.h"
#include "engine/time.h"
#include "engine/ui/button.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "game/ui/dialog_manager.h"

namespace tombeck {

void PauseDialog::Start() {
  if (btn_Close) btn_Close->onClick.Add([this] { Resume(); });
  if (btn_Settings) btn_Settings->onClick.Add([this] { engine::Call(onSettings); });
  if (btn_Quit) btn_Quit->onClick.Add([this] { QuitToStart(); });
}

void PauseDialog::OnSetup(std::shared_ptr<DialogParam> /*param*/) {
  if (paused_) return;
  paused_ = true;
  timeScaleBefore_ = engine::Time::timeScale();
  engine::Time::SetTimeScale(0);
  // Saved as when the app goes to the background: a player who pauses and
  // walks away loses nothing.
  engine::Engine::Instance().SendApplicationPause(true);
}

void PauseDialog::Unpause() {
  if (!paused_) return;
  paused_ = false;
  engine::Engine::Instance().SendApplicationPause(false);
  engine::Time::SetTimeScale(timeScaleBefore_);
}

void PauseDialog::Resume() {
  // The game goes on at once; the panel shrinks away over it.
  Unpause();
  if (DialogManager* manager = DialogManager::Instance()) manager->HideDialog(index);
}

void PauseDialog::OnHideComplete() { Unpause(); }

void PauseDialog::OnDestroy() {
  // The scene ends under the dialog (quit to the start screen): time runs again.
  if (paused_) engine::Time::SetTimeScale(timeScaleBefore_);
  paused_ = false;
}

void PauseDialog::QuitToStart() {
  LoadingSceneMgr* loader = LoadingSceneMgr::Instance();
  if (!loader) return;
  // The game was saved when the dialog opened; the loader's fill runs on game time.
  Unpause();
  loader->StartCoroutine(loader->LoadSceneByIndexProgress(kStartSceneIndex, {}));
}

}  // namespace tombeck
