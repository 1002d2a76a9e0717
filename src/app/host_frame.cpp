/*
 * Joins the engine to the renderer and the sound player. The constructor installs the hooks; from
 * then on the engine's render hook reads the game's switches, applies them and draws the world's
 * scene.
 */
#include "app/host_frame.h"

#include <string>

#include "engine/engine.h"
#include "game/ui/house_icon.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite_images.h"
#include "voxel/voxel_world.h"

namespace app {

HostFrame::HostFrame(engine::Engine& engine, platform::Renderer& renderer)
    : engine_(engine), renderer_(renderer), reader_(engine) {
  engine_.app().playSoundHook = [this](const std::string& name) { sound_.Play(name); };
  renderer_.SetSpriteResolver([this](const std::string& name) {
    auto* world = engine_.FindObjectOfType<voxel::VoxelWorld>();
    if (!world) return;
    if (auto icon = tombeck::HouseIcons::Render(name, world->models))
      renderer_.RegisterSprite(name, platform::SpriteImage{icon->width, icon->height, icon->rgba, 0});
  });
  engine_.SetRenderHook([this] { Render(); });
}

// The hooks capture this object, so they must be cleared before it is gone.
HostFrame::~HostFrame() {
  engine_.SetRenderHook(nullptr);
  renderer_.SetSpriteResolver(nullptr);
  engine_.app().playSoundHook = nullptr;
}

void HostFrame::Render() {
  const GameFrame frame = reader_.Read();
  sound_.SetMuted(!frame.soundOn);
  renderer_.SetDynamicResolution(frame.dynamicResolution);
  BindWorld();
  renderer_.Render(engine_, SceneFromWorld(engine_, frame.sources));
}

void HostFrame::BindWorld() {
  auto* world = engine_.FindObjectOfType<voxel::VoxelWorld>();
  // Render calls this every frame; without the test each frame would add another listener and one
  // sound would play many times over. A newly loaded world gets its own listener.
  if (world == bound_.Get()) return;
  bound_ = world;
  if (world) world->OnSound.Add([this](const std::string& name, glm::vec3) { sound_.Play(name); });
}

}  // namespace app
