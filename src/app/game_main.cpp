/*
 * Turns the command line into one run of the game. Arguments are parsed, the kind of run and its
 * data folder are settled, and the folder is locked; only then is the engine built, the game set
 * up and the desktop or headless host run. Exit codes are 2 for a bad command line, 3 for a folder
 * another game holds and 1 for other failures caught here.
 */
#include "app/game_main.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/data_folder_lock.h"
#include "app/desktop_run.h"
#include "app/game_setup.h"
#include "app/headless_run.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/storage/storage.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/desktop/paths.h"

namespace app {
namespace {

// The demo plays a new player's first session: without --data-dir it runs in
// a fresh folder of its own, so it neither finds nor changes the player's save.
struct DemoFolder {
  std::string path;
  DemoFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "tombeck-demo-XXXXXX").string();
    // mkdtemp replaces the X's in place. On failure path stays empty, which GameMain tests and the
    // destructor skips.
    if (::mkdtemp(pattern.data())) path = pattern;
  }
  ~DemoFolder() {
    std::error_code ignored;
    // The error_code overload reports a failed removal without throwing, because an exception
    // leaving a destructor would end the process.
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
};

}  // namespace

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

  const bool headless = options.headless || !platform::HasDisplay();
  // A named script is never the demo: with one, even a headless run uses the default data folder
  // unless the player gives another.
  const bool demo = options.script.empty() && (headless || !options.screenshotsDir.empty());
  // Outside the try block, so the folder is removed after the engine and the lock inside it are
  // gone.
  std::optional<DemoFolder> demo_folder;
  if (demo && options.dataDir.empty()) {
    demo_folder.emplace();
    if (demo_folder->path.empty()) {
      std::fprintf(stderr, "tombeck: cannot make a folder for the demo in %s\n",
                   std::filesystem::temp_directory_path().c_str());
      return 1;
    }
  }
  const std::string dataDir = !options.dataDir.empty() ? options.dataDir
                              : demo_folder            ? demo_folder->path
                                                       : platform::DefaultDataDir();
  if (const std::string problem = DataFolderProblem(dataDir); !problem.empty()) {
    std::fprintf(stderr, "tombeck: %s\n", problem.c_str());
    return 1;
  }
  try {
    // Before anything in the folder is opened: a second game touches nothing.
    const DataFolderLock lock(dataDir);
    engine::EngineOptions engine_options = platform::DesktopEngineOptions(dataDir, AssetsDir());
    engine_options.screenWidth = options.width;
    engine_options.screenHeight = options.height;
    engine::Engine engine(engine_options);
    // No lock, no saving: a second game could be saving into the folder too.
    engine.app().storageRefused = lock.problem();
    engine::Debug::SetEcho(std::getenv("TOMBECK_ECHO_LOG") != nullptr);
    SetUpGame(engine, options, headless);
    if (const std::string& notice = engine.app().storageNotice; !notice.empty())
      std::fprintf(stderr, "tombeck: %s\n", notice.c_str());
    return headless ? RunHeadless(engine, options, std::cout) : RunDesktop(engine, options, std::cout);
  } catch (const DataFolderBusy& e) {
    // DataFolderBusy is a std::exception too, so this handler must stay ahead of the general one
    // or the exit code would be 1 instead of 3.
    std::fprintf(stderr, "tombeck: %s\n", e.what());
    return 3;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tombeck: %s\n", e.what());
    return 1;
  }
}

}  // namespace app
