#pragma once
// What either host (the SDL window, the browser page) does around the game's
// frames: the game's sounds, the interface's and the running world's, go to
// the host's sound player, muted by the settings' sound switch; each frame is
// drawn from the loaded scenes with the settings' dynamic resolution switch
// and day-night sky (GameFrameReader); the shop's house icons are drawn from
// the house models the first time they show.
//
// Made once the game is set up, before the first scene loads: it installs the
// engine's render hook and sound hook and takes both back when it goes.
#include "app/game_frame.h"
#include "engine/object.h"
#include "platform/audio/sound_player.h"

namespace engine {
class Engine;
}
namespace platform {
class Renderer;
}
namespace voxel {
class VoxelWorld;
}

namespace app {

class HostFrame {
 public:
  HostFrame(engine::Engine& engine, platform::Renderer& renderer);
  ~HostFrame();
  HostFrame(const HostFrame&) = delete;
  HostFrame& operator=(const HostFrame&) = delete;

  // The render hook: what the engine calls once a frame.
  void Render();
  const platform::SoundPlayer& sound() const { return sound_; }

 private:
  // The running world's sounds reach the player from the first frame it is there.
  void BindWorld();

  engine::Engine& engine_;
  platform::Renderer& renderer_;
  GameFrameReader reader_;
  platform::SoundPlayer sound_;
  engine::Ref<voxel::VoxelWorld> bound_;
};

}  // namespace app
