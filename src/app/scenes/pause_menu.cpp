/*
 * Decides each frame whether the player or the menus have the controls, and gives Escape its
 * meaning. Start hangs callbacks on the touch controls, the settings view and the pause dialog,
 * and these lead back into the methods here. The dialog manager's list of shown dialogs is the
 * state everything follows: Update derives the veil and the hold on the controls from it, so
 * dialogs opened by other code count as well. HandleEscape goes through the layers from the top
 * and acts on one per press.
 */
#include "app/scenes/pause_menu.h"

#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/time.h"
#include "engine/ui/canvas_group.h"
#include "game/data/data_api_controller.h"
#include "game/input/dual_touch_controller.h"
#include "game/ui/dialog_manager.h"
#include "game/ui/general_building_view.h"
#include "game/ui/message_dialog.h"
#include "game/ui/pause_dialog.h"
#include "game/ui/setting_view.h"
#include "game/ui/voxel_ui_setting.h"

namespace app {

using tombeck::DialogIndex;

// The references and the pause dialog's entry in dicDialog must exist before this runs, since a
// missing one is skipped and not tried again. The callbacks test a Ref instead of keeping a bare
// pointer to the menu.
void PauseMenu::Start() {
  if (tombeck::DualTouchController* c = controls.Get())
    c->keyboard.onEscape = [self = engine::Ref<PauseMenu>(this)] {
      if (PauseMenu* menu = self.Get()) menu->HandleEscape();
    };
  if (tombeck::SettingView* view = settings.Get()) {
    view->onClose = [self = engine::Ref<PauseMenu>(this)] {
      if (PauseMenu* menu = self.Get()) menu->CloseSettings();
    };
    view->onChanged.Add([self = engine::Ref<PauseMenu>(this)] {
      if (PauseMenu* menu = self.Get()) menu->ApplySensitivity();
    });
  }
  if (tombeck::PauseDialog* pause = Pause())
    pause->onSettings = [self = engine::Ref<PauseMenu>(this)] {
      if (PauseMenu* menu = self.Get()) menu->OpenSettings();
    };
}

bool PauseMenu::IsDialogOpen() const {
  const tombeck::DialogManager* manager = dialogs.Get();
  return manager && !manager->dialogShows.empty();
}

void PauseMenu::Open() {
  tombeck::DialogManager* manager = dialogs.Get();
  if (!manager || IsDialogOpen()) return;
  manager->ShowDialog(DialogIndex::DialogPause);
  // Holds at once instead of waiting for Update, whose own call then finds nothing to change.
  HoldControls(true);
}

// The pause dialog itself, when it is open.
tombeck::PauseDialog* PauseMenu::Pause() const {
  tombeck::DialogManager* manager = dialogs.Get();
  if (!manager) return nullptr;
  auto it = manager->dicDialog.find(DialogIndex::DialogPause);
  return it == manager->dicDialog.end() ? nullptr : dynamic_cast<tombeck::PauseDialog*>(it->second.Get());
}

void PauseMenu::OpenSettings() {
  tombeck::SettingView* view = settings.Get();
  if (!view) return;
  // In the pause menu's place (it would show through), back when they close.
  if (tombeck::PauseDialog* pause = Pause()) pause->gameObject()->SetActive(false);
  // The view is built inactive with alpha 0, so activating it alone would leave it transparent.
  view->gameObject()->SetActive(true);
  if (auto* group = view->GetComponent<engine::CanvasGroup>()) group->SetAlpha(1);
  view->On_Setup(nullptr);
}

void PauseMenu::CloseSettings() {
  if (tombeck::SettingView* view = settings.Get()) view->gameObject()->SetActive(false);
  // The dialog stays in dicDialog when it is not pausing, hence the isPaused test before it is
  // shown again.
  if (tombeck::PauseDialog* pause = Pause(); pause && pause->isPaused()) pause->gameObject()->SetActive(true);
}

void PauseMenu::ApplySensitivity() {
  // The touch controls take the sensitivity when they start; a change made
  // in the pause menu is felt as soon as the game goes on.
  tombeck::DualTouchController* c = controls.Get();
  tombeck::DataAPIController* api = tombeck::DataAPIController::Instance();
  if (!c || !api) return;
  // The cast keeps the fraction: a stored 25 becomes a rotationSpeed of 2.5.
  if (const auto info = api->GetPlayerInfo()) c->rotationSpeed = static_cast<float>(info->sensitivity) / 10.0f;
}

void PauseMenu::HandleEscape() {
  const long frame = engine::Time::frameCount();
  // One press can arrive both through onEscape and from Update. Without this test, the press that
  // opened the menu could close it again in the same frame.
  if (frame == escape_frame_) return;
  escape_frame_ = frame;
  // Must come before the dialog test: the hidden pause dialog is still listed in dialogShows while
  // the settings cover it.
  if (tombeck::SettingView* view = settings.Get(); view && view->gameObject()->activeSelf()) {
    CloseSettings();
    return;
  }
  if (tombeck::DialogManager* manager = dialogs.Get(); manager && !manager->dialogShows.empty()) {
    tombeck::BaseDialog* top = manager->dialogShows.back().Get();
    if (auto* pause = dynamic_cast<tombeck::PauseDialog*>(top))
      pause->Resume();
    else if (auto* message = dynamic_cast<tombeck::MessageDialog*>(top))
      message->Answer(false);
    else if (top)
      manager->HideDialog(top->index);
    return;
  }
  if (tombeck::GeneralBuildingView* s = shop.Get(); s && s->gameObject()->activeInHierarchy()) {
    if (s->panel_BuildMode && s->panel_BuildMode->activeSelf())
      s->OnClick_Cancel();
    else
      s->OnClick_Exit();
    return;
  }
  if (tombeck::VoxelUISetting* u = hud.Get();
      u && u->buildCompletePanel_ && u->buildCompletePanel_->activeInHierarchy()) {
    u->OnClick_TapToContinue();
    return;
  }
  Open();
}

void PauseMenu::HoldControls(bool held) {
  // Only a change gets through, so Update can call this every frame without overwriting
  // enabledInput each time.
  if (held == held_) return;
  held_ = held;
  tombeck::DualTouchController* c = controls.Get();
  if (!c) return;
  c->enabledInput = !held;
  // The look deltas keep their last value until written: a view turning when
  // the menu opened would go on turning under it.
  c->mouseX = c->mouseY = 0;
  c->horizontalAxis = c->verticalAxis = 0;
}

// The state is read once at the top, so when Escape closes the last dialog below, the veil goes at
// the next Update.
void PauseMenu::Update() {
  const bool open = IsDialogOpen();
  if (veil && veil->activeSelf() != open) veil->SetActive(open);
  HoldControls(open);
  // The controls read no keys while held: Escape is read here then.
  if (open && engine::Input::GetKeyDown(engine::Key::Escape)) HandleEscape();
}

}  // namespace app
