#include "app/scenes/world_settings.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/game_setup.h"
#include "engine/engine.h"
#include "platform/desktop/desktop_backends.h"
#include "support/temp_dir.h"

namespace {

// Each game set up in a process takes its own seed: --seed, else the default,
// never the seed of a game set up before it.
TEST(WorldSettingsTest, EachSetUpTakesItsOwnSeed) {
  const std::optional<unsigned> seeds[] = {7u, std::nullopt, 9u, 9u, std::nullopt};
  for (const std::optional<unsigned>& seed : seeds) {
    testsupport::TempDir dir;
    engine::Engine engine(platform::DesktopEngineOptions(dir.str(), app::AssetsDir()));
    app::Options options;
    options.dataDir = dir.str();
    options.seed = seed;
    app::SetUpGame(engine, options, true);
    EXPECT_EQ(app::GameWorldSettings().terrain.seed, seed.value_or(app::kDefaultWorldSeed));
  }
}

}  // namespace
