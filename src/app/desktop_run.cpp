#include "app/desktop_run.h"

#include <filesystem>
#include <ostream>

#include "app/game_frame.h"
#include "app/game_setup.h"
#include "app/scene_from_world.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "app/summary.h"
#include "engine/engine.h"
#include "game/building/voxel_build_mode.h"
#include "game/data/data_api_controller.h"
#include "game/ui/house_icon.h"
#include "platform/audio/sound_player.h"
#include "platform/desktop/sdl_host.h"
#include "platform/render/sprite_images.h"
#include "voxel/voxel_world.h"

namespace app {
namespace {

// Follows the settings' switches and the world of the running scene each frame:
// the sound switch mutes, the day-night switch turns the sky.
class DesktopFrame {
 public:
  DesktopFrame(engine::Engine& engine, platform::SdlHost& host) : engine_(engine), host_(host) {
    engine_.app().playSoundHook = [this](const std::string& name) { sound_.Play(name); };
  }
  ~DesktopFrame() { engine_.app().playSoundHook = nullptr; }
  DesktopFrame(const DesktopFrame&) = delete;
  DesktopFrame& operator=(const DesktopFrame&) = delete;

  void Render() {
    const GameFrame frame = ReadGameFrame(engine_);
    sound_.SetMuted(!frame.soundOn);
    host_.renderer().SetDynamicResolution(frame.dynamicResolution);
    BindWorld();
    host_.renderer().Render(engine_, SceneFromWorld(engine_, frame.sources));
  }

 private:
  void BindWorld() {
    auto* world = engine_.FindObjectOfType<voxel::VoxelWorld>();
    if (world == bound_.Get()) return;
    bound_ = world;
    if (world) world->OnSound.Add([this](const std::string& name, glm::vec3) { sound_.Play(name); });
  }

  engine::Engine& engine_;
  platform::SdlHost& host_;
  platform::SoundPlayer sound_;
  engine::Ref<voxel::VoxelWorld> bound_;
};

}  // namespace

int RunDesktop(engine::Engine& engine, const Options& options, std::ostream& out) {
  platform::SdlHostOptions host_options;
  host_options.width = options.width;
  host_options.height = options.height;
  host_options.fullscreen = options.fullscreen;
  platform::SdlHost host(engine, host_options);
  DesktopFrame frame(engine, host);
  // House icons are drawn from the house models the first time the shop shows them.
  host.renderer().SetSpriteResolver([&engine, &host](const std::string& name) {
    auto* world = engine.FindObjectOfType<voxel::VoxelWorld>();
    if (!world) return;
    if (auto icon = tombeck::HouseIcons::Render(name, world->models))
      host.renderer().RegisterSprite(name, platform::SpriteImage{icon->width, icon->height, icon->rgba, 0});
  });
  engine.SetRenderHook([&] { frame.Render(); });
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
