#include "app/game_frame.h"

#include "engine/engine.h"
#include "game/building/voxel_build_mode.h"
#include "game/data/data_api_controller.h"
#include "game/ui/setting_view.h"
#include "game/world/world_clock.h"

namespace app {

GameFrame ReadGameFrame(engine::Engine& engine) {
  GameFrame frame;
  frame.dynamicResolution = tombeck::SettingView::DynamicResolutionOn();
  bool dayNight = false;
  auto* api = engine.FindObjectOfType<tombeck::DataAPIController>();
  if (api && api->model && api->model->HasDocument()) {
    if (const auto info = api->GetPlayerInfo()) {
      frame.soundOn = info->sound;
      dayNight = info->daynight;
    }
  }
  if (auto* build = engine.FindObjectOfType<tombeck::VoxelBuildMode>())
    frame.sources.outlineCube = build->_OutlineCube.Get();
  // The sky follows the world's clock; the start screen shows the hour the
  // player left the world at.
  if (dayNight) {
    auto* clock = engine.FindObjectOfType<tombeck::WorldClock>();
    frame.sources.dayFraction = clock ? clock->dayFraction() : tombeck::WorldClock::Stored();
  }
  return frame;
}

}  // namespace app
