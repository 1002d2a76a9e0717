/*
 * Plays the game in an SDL window, by hand or from a script. The host's renderer is handed to the
 * frame drawing, scene 0 is loaded, and then either the host's own loop runs or a script runner
 * steps the same host one frame at a time. The return value becomes the process's exit code.
 */
#include "app/desktop_run.h"

#include <filesystem>
#include <ostream>

#include "app/game_setup.h"
#include "app/host_frame.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "app/summary.h"
#include "engine/engine.h"
#include "platform/desktop/sdl_host.h"

namespace app {

int RunDesktop(engine::Engine& engine, const Options& options, std::ostream& out) {
  platform::SdlHostOptions host_options;
  host_options.width = options.width;
  host_options.height = options.height;
  host_options.fullscreen = options.fullscreen;
  platform::SdlHost host(engine, host_options);
  // Declared after the host, so it is destroyed first, while the renderer whose sprite resolver
  // its destructor clears still exists.
  HostFrame frame(engine, host.renderer());
  engine.LoadScene(0);

  // A window without a script is the game; --screenshots plays the demo in it.
  std::string script = options.script;
  if (script.empty() && !options.screenshotsDir.empty()) script = AssetsDir() + "/scripts/demo.script";
  if (script.empty()) {
    host.Run();
    return 0;
  }
  // Pictures are taken between frames, after the window swapped.
  host.renderer().SetKeepFrames(true);
  ScriptHooks hooks = GameScriptHooks();
  const std::string shots = options.screenshotsDir.empty() ? engine.app().dataDir : options.screenshotsDir;
  std::filesystem::create_directories(shots);
  hooks.screenshot = [&host, shots](const std::string& name) {
    // An absolute or empty name passes unchanged; with shots in /tmp/s, "a.png" becomes
    // /tmp/s/a.png.
    const std::string path = name.empty() || name[0] == '/' ? name : shots + "/" + name;
    const std::string error = host.renderer().SaveScreenshot(path);
    if (!error.empty()) throw ScriptError("screenshot " + path + ": " + error);
    return true;
  };
  ScriptRunner runner(
      engine, [&] { return host.Frame(); }, 1.0 / 60, hooks, out);
  try {
    runner.Run(LoadScript(script));
  } catch (const ScriptError& e) {
    out << "tombeck: script " << script << ": " << e.what() << "\n";
    return 1;
  }
  out << "tombeck: " << host.frames() << " frames in the window; " << DocumentSummary() << "\n";
  return 0;
}

}  // namespace app
