#pragma once
// Everything a run of the game registers before its first frame: assets,
// templates, the three scenes, the ads backend and the services' settings.
#include <string>

#include "app/command_line.h"

namespace engine {
class Engine;
}

namespace app {

// The shipped data: $TOMBECK_ASSETS_DIR, else the folder the build was made from.
std::string AssetsDir();

// Registers the game's assets and scenes on `engine`; `headless` picks the ads
// backend that scripts drive. Problems in the settings file go to the log.
void SetUpGame(engine::Engine& engine, const Options& options, bool headless);

}  // namespace app
