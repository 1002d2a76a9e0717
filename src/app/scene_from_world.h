#pragma once
// Builds the frame's RenderScene from what the loaded scenes hold: the voxel
// world's chunks, the main camera, every active mesh renderer (previews, loose
// blocks, damage indicators; the chunks' own objects are drawn from the map),
// the outline cube and the crosshair of the first-person controller.
#include <optional>

#include "platform/render/render_scene.h"

// The world-to-scene step lives with the app, which knows both sides: the
// platform draws meshes and cells and never reads the voxel world.

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace app {

struct SceneSources {
  // The game's outline cube: while active, a wire cube on the cell its
  // position lies in (its own mesh renderer, if any, is not drawn).
  const engine::GameObject* outlineCube = nullptr;
  // The time of day (0 midnight, 0.5 noon) for the day-night sky; unset
  // keeps the day sky.
  std::optional<double> dayFraction;
};

// How much brighter the translucent preview is drawn under a sky of this
// daylight, so it reads at night as by day (1 at full daylight).
float PreviewNightLift(float daylight);

// Without a voxel world or a main camera the scene has no world: the frame
// shows the interface over the background colour.
platform::RenderScene SceneFromWorld(engine::Engine& engine, const SceneSources& sources = {});

}  // namespace app
