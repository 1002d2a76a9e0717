#pragma once
// PauseMenu: the game scene's pause menu and its Escape key. Escape (or the
// HUD's pause button) with no panel open opens the dialog manager's
// DialogPause; Escape closes what is open, topmost first: the settings view
// over the pause menu, a dialog, the shop (as its Cancel or Exit), the
// build-complete panel. While a dialog is open the touch controls are held
// (no look, no tap, no walk) and a veil under the dialogs takes every touch.
// The settings are the start screen's own view, shown over the pause menu;
// a changed look sensitivity applies to the touch controls at once.
#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class GameObject;
}

namespace tombeck {
class DialogManager;
class DualTouchController;
class GeneralBuildingView;
class PauseDialog;
class SettingView;
class VoxelUISetting;
}  // namespace tombeck

namespace app {

class PauseMenu : public engine::Component {
 public:
  engine::Ref<tombeck::DialogManager> dialogs;
  engine::Ref<tombeck::DualTouchController> controls;
  engine::Ref<tombeck::GeneralBuildingView> shop;
  engine::Ref<tombeck::VoxelUISetting> hud;
  engine::Ref<tombeck::SettingView> settings;
  engine::GameObject* veil = nullptr;

  void Open();
  void OpenSettings();
  void CloseSettings();
  // What Escape does now; once a frame however many readers ask.
  void HandleEscape();
  bool IsDialogOpen() const;

 protected:
  void Start() override;
  void Update() override;

 private:
  tombeck::PauseDialog* Pause() const;
  void HoldControls(bool held);
  void ApplySensitivity();

  long escape_frame_ = -1;
  bool held_ = false;
};

}  // namespace app
