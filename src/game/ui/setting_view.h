#pragma once
// SettingView: the settings screen of the start scene. Three switches and the
// look-sensitivity slider edit the live settings record of the player
// document; every change is written at once (there is no save button). The
// dynamic resolution switch is a preference of this device rather than of
// the player's document: kDynamicResolutionKey, 1 (on) unless turned off.
//
// Lifecycle: Awake (the first activation, before the first On_Setup) takes the
// live record; On_Setup refreshes the widgets from it each time the view
// becomes current; Start (after the first On_Setup) wires the change handlers,
// so the first refresh writes nothing back.
#include <memory>
#include <string>

#include "engine/callback.h"
#include "engine/event.h"
#include "game/data/player_records.h"
#include "game/ui/base_view.h"

namespace engine {
class Button;
class Slider;
class Text;
class Toggle;
}  // namespace engine

namespace tombeck {

class SettingView : public BaseView {
 public:
  engine::Text* txtProgressSensivity = nullptr;
  engine::Toggle* _Toggle_Sound = nullptr;
  engine::Toggle* _Toggle_Notification = nullptr;
  engine::Toggle* _Toggle_DayNight = nullptr;
  engine::Toggle* _Toggle_DynamicResolution = nullptr;
  engine::Slider* _Slider_Sensitivity = nullptr;
  engine::Button* btn_Close = nullptr;
  std::shared_ptr<PlayerInfo> playerInfo;
  // Where the view is not one of a ViewMgr's (the game scene's pause menu):
  // what the close button does instead of switching to the home view.
  engine::Callback onClose;
  // Raised after every change was saved, for readers that apply a setting at once.
  engine::Event<> onChanged;

  void On_Setup(std::shared_ptr<ParamView> param) override;

  static constexpr const char* kDynamicResolutionKey = "DynamicResolution";
  static bool DynamicResolutionOn();

  // v × 100, rounded half away from zero, followed by "%": 0.257 reads "26%".
  static std::string SensitivityText(float v);

 protected:
  void Awake() override;
  void Start() override;

 private:
  void OnChange_DayNight(bool v);
  void OnChange_Notification(bool v);
  void OnChange_Sound(bool v);
  void OnChange_Sensitivity(float v);
  void SetFlag(bool PlayerInfo::*field, bool v);
  void Save();
};

}  // namespace tombeck
