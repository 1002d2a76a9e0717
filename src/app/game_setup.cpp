/*
 * Prepares an engine for its first scene. The store is opened first, then settings.cfg is read and
 * supplies remote configuration, analytics and ad settings, and last the tables, dialog templates,
 * world seed and scenes are registered. A refused setting is logged and the run goes on without
 * it.
 */
#include "app/game_setup.h"

#include <cstdlib>
#include <memory>

#include "app/scenes/boot_scene.h"
#include "app/scenes/game_scene.h"
#include "app/scenes/start_scene.h"
#include "app/scenes/world_settings.h"
#include "app/settings_file.h"
#include "engine/ads/headless_ads_backend.h"
#include "engine/ads/mobile_ads.h"
#include "engine/analytics/analytics_delivery.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "game/config/config_tables.h"
#include "game/services/remote_controller.h"
#include "game/ui/dialog_templates.h"
#include "platform/ads/desktop_ads_backend.h"

namespace app {

std::string AssetsDir() {
  // An empty variable counts as unset, so the built-in folder is used.
  if (const char* dir = std::getenv("TOMBECK_ASSETS_DIR"); dir && *dir) return dir;
  return TOMBECK_ASSETS_DIR;
}

void SetUpGame(engine::Engine& engine, const Options& options, bool headless) {
  // Opened before anything reads it, so that a damaged, busy or read-only store
  // is dealt with here once and the boot never meets it.
  if (!engine.app().dataDir.empty()) engine.OpenStoreForGame();
  const SettingsFile settings = ReadSettingsFile(engine.app().dataDir + "/settings.cfg");
  for (const auto& problem : settings.problems) engine::Debug::LogError(problem);

  // The command line wins over the settings file.
  const std::string host =
      options.remoteConfigHost.empty() ? settings.Get("remote-config-host") : options.remoteConfigHost;
  if (!host.empty()) {
    if (std::string why = tombeck::RemoteController::SetEndpoint(host); !why.empty())
      engine::Debug::LogError("remote-config-host '" + host + "' is not used: " + why);
  }

  // The build's capture server, unless the settings file names another.
  engine::analytics::CaptureEndpoint capture{TOMBECK_ANALYTICS_HOST, TOMBECK_ANALYTICS_KEY};
  // Host and key change together, so a host from the settings file is never paired with the
  // build's key.
  if (!settings.Get("analytics-host").empty())
    capture = {settings.Get("analytics-host"), settings.Get("analytics-key")};
  if (std::string why = engine::analytics::AnalyticsDelivery::SetConfiguredEndpoint(capture); !why.empty())
    engine::Debug::LogError("analytics-host '" + capture.host + "' is not used: " + why);

  if (headless) {
    engine::ads::MobileAds::SetBackend(std::make_shared<engine::ads::HeadlessAdsBackend>());
  } else {
    engine::ads::DesktopAdsSettings ads;
    if (auto rate = settings.Get("ads-fill-rate"); !rate.empty()) {
      char* end = nullptr;
      const double value = std::strtod(rate.c_str(), &end);
      // The whole text must be a number: "0.5" is taken, while "0.5x" stops strtod at the x and is
      // refused. NaN fails both comparisons, and a refused rate leaves the default of
      // DesktopAdsSettings.
      if (end && *end == '\0' && value >= 0 && value <= 1)
        ads.fillRate = value;
      else
        engine::Debug::LogError("settings.cfg: ads-fill-rate must be a number from 0 to 1, got '" + rate + "'");
    }
    if (options.seed) ads.seed = *options.seed;
    engine::ads::MobileAds::SetBackend(std::make_shared<engine::ads::DesktopAdsBackend>(ads));
  }

  tombeck::RegisterConfigTables(engine.resources());
  tombeck::RegisterDialogTemplates(engine.resources());
  SetWorldSeed(options.seed.value_or(kDefaultWorldSeed));
  // Both the desktop and the headless run load scene 0 first, so the boot scene must keep that
  // index.
  engine.RegisterScene(0, "Boot", CreateBootScene);
  engine.RegisterScene(1, "Start", CreateStartScene);
  engine.RegisterScene(2, "Game", CreateGameScene);
}

}  // namespace app
