#include "app/headless_run.h"

#include <filesystem>
#include <ostream>

#include "app/game_setup.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "app/summary.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "platform/headless/headless_host.h"

namespace app {
namespace {

void Summary(engine::Engine& engine, const platform::HeadlessHost& host, std::ostream& out) {
  out << "tombeck: " << host.frames() << " frames (" << host.frames() * host.step() << " s of game time) on "
      << "the headless host; last scene: " << engine.activeSceneName() << "\n";
  out << "tombeck: " << DocumentSummary() << "\n";
  int errors = 0;
  for (const auto& line : engine::Debug::Lines()) errors += line.level == engine::LogLevel::Error;
  out << "tombeck: " << engine::Debug::Lines().size() << " log lines, " << errors << " errors\n";
}

}  // namespace

int RunHeadless(engine::Engine& engine, const Options& options, std::ostream& out) {
  platform::HeadlessHost host(engine);
  engine.LoadScene(0);
  const std::string demo = AssetsDir() + "/scripts/demo.script";
  const std::string script = !options.script.empty() ? options.script : demo;
  ScriptRunner runner(
      engine, [&] { return host.Frame(); }, host.step(), GameScriptHooks(), out);
  try {
    // A script the player named must be there: a missing one is an error,
    // not the short run below.
    if (!options.script.empty() || std::filesystem::exists(script)) {
      runner.Run(LoadScript(script));
    } else {
      // No script at all: boot, show the start screen for a few seconds, quit.
      host.RunSeconds(6.0);
      engine::Application::Quit();
      host.Frame();
    }
  } catch (const ScriptError& e) {
    out << "tombeck: script " << script << ": " << e.what() << "\n";
    Summary(engine, host, out);
    return 1;
  }
  Summary(engine, host, out);
  return 0;
}

}  // namespace app
