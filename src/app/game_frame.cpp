/*
 * Gathers the switches and scene sources one drawn frame needs, keeping values between frames.
 * Read first attaches to the player document if it can, then fills the frame from the kept fields.
 * Two callbacks keep those fields current: one for preference keys, one for the document's
 * settings record. An empty optional means the value must be fetched again.
 */
#include "app/game_frame.h"

#include "engine/engine.h"
#include "game/building/voxel_build_mode.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"
#include "game/ui/setting_view.h"
#include "game/world/world_clock.h"

namespace app {

GameFrameReader::GameFrameReader(engine::Engine& engine) : engine_(engine) {
  prefs_listener_ = engine_.prefsChanged().Add([this](const std::string& key) { OnPreferenceChanged(key); });
}

GameFrameReader::~GameFrameReader() {
  Unbind();
  engine_.prefsChanged().Remove(prefs_listener_);
}

void GameFrameReader::OnPreferenceChanged(const std::string& key) {
  // An empty key: another store, so every value may differ.
  if (key.empty() || key == tombeck::SettingView::kDynamicResolutionKey) dynamic_resolution_.reset();
  if (key.empty() || key == tombeck::WorldClock::kTimeKey) stored_day_fraction_.reset();
}

// A value that holds no PlayerInfo falls back to sound on and day-night off, the same defaults
// Unbind restores.
void GameFrameReader::OnSettingsChanged(const tombeck::DataValue& value) {
  const auto info = value.AsRecord<tombeck::PlayerInfo>();
  sound_on_ = info ? info->sound : true;
  day_night_ = info ? info->daynight : false;
}

void GameFrameReader::Unbind() {
  if (bound_)
    tombeck::DataTrigger::UnRegisterValueChange(
        tombeck::DataPath::INFO, tombeck::DelegateValueChange::Bind(this, &GameFrameReader::OnSettingsChanged));
  bound_ = false;
  sound_on_ = true;
  day_night_ = false;
}

// Runs on every Read. While bound to a living controller it stops at the first test; once api_
// reads null, the old registration is dropped and a new controller is looked for. The later early
// returns leave bound_ false, so the next frame tries again.
void GameFrameReader::FollowDocument() {
  if (bound_ && api_) return;
  if (bound_) Unbind();
  if (!api_) api_ = engine_.FindObjectOfType<tombeck::DataAPIController>();
  tombeck::DataAPIController* api = api_.Get();
  if (!api || !api->model || !api->model->HasDocument()) return;
  const auto info = api->GetPlayerInfo();
  if (!info) return;
  sound_on_ = info->sound;
  day_night_ = info->daynight;
  tombeck::DataTrigger::RegisterValueChange(
      tombeck::DataPath::INFO, tombeck::DelegateValueChange::Bind(this, &GameFrameReader::OnSettingsChanged));
  bound_ = true;
}

GameFrame GameFrameReader::Read() {
  FollowDocument();
  GameFrame frame;
  frame.soundOn = sound_on_;
  if (!dynamic_resolution_) dynamic_resolution_ = tombeck::SettingView::DynamicResolutionOn();
  frame.dynamicResolution = *dynamic_resolution_;
  if (auto* build = engine_.FindObjectOfType<tombeck::VoxelBuildMode>())
    frame.sources.outlineCube = build->_OutlineCube.Get();
  // The sky follows the world's clock; the start screen shows the hour the
  // player left the world at.
  if (day_night_) {
    // A running clock wins over the stored hour; with day-night off, dayFraction keeps the default
    // of SceneSources.
    if (auto* clock = engine_.FindObjectOfType<tombeck::WorldClock>()) {
      frame.sources.dayFraction = clock->dayFraction();
    } else {
      if (!stored_day_fraction_) stored_day_fraction_ = tombeck::WorldClock::Stored();
      frame.sources.dayFraction = *stored_day_fraction_;
    }
  }
  return frame;
}

}  // namespace app
