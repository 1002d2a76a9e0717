#include "app/game_main.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/desktop_run.h"
#include "app/game_setup.h"
#include "app/headless_run.h"
#include "engine/storage/storage.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "platform/paths.h"

namespace app {

int GameMain(int argc, char** argv) {
  Options options;
  try {
    options = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    std::fprintf(stderr, "tombeck: %s\n%s\n", e.what(), UsageLine());
    return 2;
  }
  if (options.help) {
    std::printf("%s\n\n%s", UsageLine(), HelpText());
    return 0;
  }
  if (options.version) {
    std::printf("tombeck %s\n", TOMBECK_VERSION);
    return 0;
  }

  const std::string data_dir = options.data_dir.empty() ? platform::DefaultDataDir() : options.data_dir;
  const bool headless = options.headless || !platform::HasDisplay();
  try {
    std::filesystem::create_directories(data_dir);
    engine::EngineOptions engine_options = engine::EngineOptions::With(data_dir, AssetsDir());
    engine_options.screen_width = options.width;
    engine_options.screen_height = options.height;
    engine::Engine engine(engine_options);
    engine::Debug::SetEcho(std::getenv("TOMBECK_ECHO_LOG") != nullptr);
    SetUpGame(engine, options, headless);
    return headless ? RunHeadless(engine, options, std::cout) : RunDesktop(engine, options, std::cout);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tombeck: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
