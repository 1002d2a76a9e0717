#pragma once
// PauseDialog: the dialog at "Dialog/DialogPause". While it is open the game
// stands still (time scale 0) and, as it opens, everything is saved as when
// the app goes to the background. Resume ("btn_Close") closes it and lets the
// game go on; Settings runs `onSettings` (the scene shows its settings view
// over the dialog); Quit goes back to the start screen.
#include "engine/callback.h"
#include "game/ui/base_dialog.h"

namespace engine {
class Button;
}

namespace tombeck {

class PauseDialog : public BaseDialog {
 public:
  static constexpr int kStartSceneIndex = 1;

  // Template-set.
  engine::Button* btn_Close = nullptr;  // resume
  engine::Button* btn_Settings = nullptr;
  engine::Button* btn_Quit = nullptr;
  // Scene-set.
  engine::Callback onSettings;

  bool isPaused() const { return paused_; }

  void OnSetup(std::shared_ptr<DialogParam> param) override;
  void OnHideComplete() override;
  void Resume();
  void QuitToStart();

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void Unpause();

  bool paused_ = false;
  float timeScaleBefore_ = 1;
};

}  // namespace tombeck
