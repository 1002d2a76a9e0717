// The whole game on the headless host, set up as main() sets it up:
//   - start-up to the start screen: engine, scenes, boot chain, the start
//     scene's world, until "Loading Scene Complete!". The headless host runs
//     the loading screen's 2 s fill as fast as its frames go, so the time is
//     the work alone, not the wait. A first start (no data) against a
//     returning player's (a document and the world's saved chunks);
//   - one frame of the game scene with a Cottage under construction, against
//     the same scene with no house, and a frame whose tap raises a block.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>

#include "app/command_line.h"
#include "app/game_setup.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "engine/ads/mobile_ads.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/ui/rect_transform.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/headless/headless_host.h"

namespace {

using Clock = std::chrono::steady_clock;

class Game {
 public:
  explicit Game(const std::string& dir) {
    engine::Debug::Clear();
    engine = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(dir, app::AssetsDir()));
    app::Options options;
    options.headless = true;
    app::SetUpGame(*engine, options, true);
    host = std::make_unique<platform::HeadlessHost>(*engine);
    engine->LoadScene(0);
  }
  ~Game() {
    engine->SendApplicationQuit();
    host.reset();
    engine.reset();
    engine::ads::MobileAds::SetBackend(nullptr);
  }
  bool UntilStartScreen() {
    return host->RunUntil([] { return engine::Debug::Contains("Loading Scene Complete!"); }, 30);
  }
  void Tap(const std::string& widget) {
    for (engine::GameObject* o : engine->Objects())
      if (o->name() == widget && o->activeInHierarchy())
        if (auto* rect = o->GetComponent<engine::RectTransform>()) {
          host->Tap(rect->ScreenRect().center());
          return;
        }
    throw std::runtime_error("no widget " + widget);
  }
  void Seconds(double s) { host->RunSeconds(s); }
  // Into the world, and a Cottage confirmed in front of the spawn.
  void EnterWorld() {
    UntilStartScreen();
    Tap("btnStart");
    Seconds(3);
  }
  void StartCottage() {
    hooks.lookAt({0, 5, 16});
    Seconds(0.5);
    Tap("btn_HouseShop");
    Seconds(1);
    Tap("HouseItem_1");
    Seconds(0.5);
    Tap("btn_BuildPreview");
    Seconds(1);
    Tap("btnBuild");
    Seconds(1);
  }
  void TapNextCell() {
    hooks.lookAtNext();
    host->Tap({640, 360});
  }

  std::unique_ptr<engine::Engine> engine;
  std::unique_ptr<platform::HeadlessHost> host;
  app::ScriptHooks hooks = app::GameScriptHooks();
};

std::string FreshDir() {
  std::random_device rd;
  return (std::filesystem::temp_directory_path() / ("tombeck-game-bench-" + std::to_string(rd()))).string();
}

void BM_StartUpToStartScreen(benchmark::State& state) {
  const bool returning = state.range(0) == 1;
  const std::string dir = FreshDir();
  if (returning) {
    Game g(dir);
    g.EnterWorld();
    g.StartCottage();
    for (int i = 0; i < 40; ++i) g.TapNextCell();
  }
  long frames = 0;
  for (auto _ : state) {
    {
      Game g(dir);
      if (!g.UntilStartScreen()) state.SkipWithError("the start screen never finished loading");
      frames = g.host->frames();
      state.PauseTiming();  // the quit and the teardown are not start-up
    }
    if (!returning) std::filesystem::remove_all(dir);
    state.ResumeTiming();
  }
  std::filesystem::remove_all(dir);
  state.SetLabel(returning ? "returning player" : "first start");
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_StartUpToStartScreen)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_GameSceneFrame(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));  // 0 no house, 1 house under way, 2 a tap's frames
  const std::string dir = FreshDir();
  {
    Game g(dir);
    g.EnterWorld();
    if (kind > 0) g.StartCottage();
    for (auto _ : state) {
      if (kind == 2) {
        g.TapNextCell();  // finger down, finger up: two frames
      } else {
        g.host->Frame();
      }
    }
    const char* labels[] = {"no house", "Cottage under construction", "tap raising a block (its 2 frames)"};
    state.SetLabel(labels[kind]);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_GameSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GameSceneFrame)->Arg(2)->Iterations(60)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
