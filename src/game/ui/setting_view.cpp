/*
 * Connects the settings controls to the player's record and to the local preferences. Awake
 * fetches the record, Start adds the listeners and On_Setup copies the stored values into the
 * controls. Changes to the record go through Save, which passes it to the data controller and then
 * tells onChanged; dynamic resolution is written straight to the preferences instead.
 */
#include "game/ui/setting_view.h"

#include <cmath>

#include "engine/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "game/data/data_api_controller.h"
#include "game/ui/view_mgr.h"

namespace tombeck {

std::string SettingView::SensitivityText(float v) {
  // The product stays in single precision, as the slider delivers it.
  const float percent = v * 100.0f;
  // Rounds to the nearest whole percent, halves away from zero: 0.125 gives 12.5 and reads "13%".
  return std::to_string(std::lround(percent)) + "%";
}

// On until the player has stored a choice.
bool SettingView::DynamicResolutionOn() { return engine::PlayerPrefs::GetInt(kDynamicResolutionKey, 1) != 0; }

void SettingView::Awake() {
  if (DataAPIController* api = DataAPIController::Instance()) playerInfo = api->GetPlayerInfo();
}

void SettingView::Start() {
  if (btn_Close)
    btn_Close->onClick.Add([this] {
      // A set onClose replaces the switch to the home view.
      if (onClose) {
        onClose();
        return;
      }
      if (ViewMgr* views = ViewMgr::Instance()) views->SwitchView(ViewIndex::HomeView, nullptr, {});
    });
  if (_Toggle_DayNight) _Toggle_DayNight->onValueChanged.Add([this](bool v) { OnChange_DayNight(v); });
  if (_Toggle_Notification) _Toggle_Notification->onValueChanged.Add([this](bool v) { OnChange_Notification(v); });
  if (_Toggle_Sound) _Toggle_Sound->onValueChanged.Add([this](bool v) { OnChange_Sound(v); });
  if (_Toggle_DynamicResolution)
    _Toggle_DynamicResolution->onValueChanged.Add(
        [](bool v) { engine::PlayerPrefs::SetInt(kDynamicResolutionKey, v ? 1 : 0); });
  if (_Slider_Sensitivity) _Slider_Sensitivity->onValueChanged.Add([this](float v) { OnChange_Sensitivity(v); });
}

void SettingView::On_Setup(std::shared_ptr<ParamView> /*param*/) {
  // Comes before the check for a record, since this value does not depend on one.
  if (_Toggle_DynamicResolution) _Toggle_DynamicResolution->SetIsOn(DynamicResolutionOn());
  if (!playerInfo) return;
  if (_Toggle_DayNight) _Toggle_DayNight->SetIsOn(playerInfo->daynight);
  if (_Toggle_Notification) _Toggle_Notification->SetIsOn(playerInfo->notification);
  if (_Toggle_Sound) _Toggle_Sound->SetIsOn(playerInfo->sound);
  if (_Slider_Sensitivity) {
    _Slider_Sensitivity->SetValue(static_cast<float>(playerInfo->sensitivity));
    // Read back from the slider, so the label shows the value the slider really holds.
    if (txtProgressSensivity) txtProgressSensivity->text = SensitivityText(_Slider_Sensitivity->value());
  }
}

void SettingView::OnChange_DayNight(bool v) { SetFlag(&PlayerInfo::daynight, v); }
void SettingView::OnChange_Notification(bool v) { SetFlag(&PlayerInfo::notification, v); }
void SettingView::OnChange_Sound(bool v) { SetFlag(&PlayerInfo::sound, v); }

void SettingView::OnChange_Sensitivity(float v) {
  // The label follows the slider even without a record; only the saving needs one.
  if (txtProgressSensivity) txtProgressSensivity->text = SensitivityText(v);
  if (!playerInfo) return;
  playerInfo->sensitivity = v;
  Save();
}

void SettingView::SetFlag(bool PlayerInfo::*field, bool v) {
  if (!playerInfo) return;
  (*playerInfo).*field = v;
  Save();
}

void SettingView::Save() {
  if (DataAPIController* api = DataAPIController::Instance()) api->UpdateInfo(playerInfo);
  onChanged.Invoke();
}

}  // namespace tombeck
