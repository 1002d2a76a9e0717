#pragma once
// What a host reads from the game each frame before it draws, the same on the
// desktop and in the browser: the settings' sound, day-night and dynamic
// resolution switches and the scene's sources (the outline cube, the world
// clock's time of day).
#include "app/scene_from_world.h"

namespace engine {
class Engine;
}

namespace app {

struct GameFrame {
  bool soundOn = true;            // the settings' sound switch; on before a document exists
  bool dynamicResolution = true;  // the settings' dynamic resolution switch
  SceneSources sources;
};

GameFrame ReadGameFrame(engine::Engine& engine);

}  // namespace app
