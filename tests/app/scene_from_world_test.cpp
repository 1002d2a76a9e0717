// What the renderer is asked to draw, gathered from the engine's objects.
#include "app/scene_from_world.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "voxel/first_person_controller.h"
#include "voxel/mesh.h"
#include "voxel/mesh_renderer.h"
#include "voxel/voxel_camera.h"

namespace {

using engine::UiLayout;

TEST(SceneFromWorldTest, TheCrosshairAimsTheFirstPersonViewAndHidesUnderAPanelOverTheCentre) {
  engine::Engine engine;
  EXPECT_FALSE(app::SceneFromWorld(engine, {}).crosshair) << "no first-person view";

  engine.CreateGameObject("Player")->AddComponent<voxel::FirstPersonController>();
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  // A corner button leaves the centre free, as the HUD does.
  engine::CreateImage("Corner", canvas->transform(), UiLayout::At({1, 1}, {-20, -20}, {200, 80}));
  // The 200 by 80 picture hangs in a corner, so although it can take taps its rectangle does not
  // reach the centre.
  EXPECT_TRUE(app::SceneFromWorld(engine, {}).crosshair);

  engine::Image* panel =
      engine::CreateImage("Panel", canvas->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {700, 300}));
  EXPECT_FALSE(app::SceneFromWorld(engine, {}).crosshair) << "a panel over the centre takes the taps there";
  // The panel keeps its place and size from here on, so a change in the crosshair comes from the
  // tap flag or the active state alone.
  panel->raycastTarget = false;
  EXPECT_TRUE(app::SceneFromWorld(engine, {}).crosshair) << "a picture that takes no taps does not hide it";
  // Taking taps is switched back on first. The crosshair's return can then only be due to the
  // panel being inactive, not to the flag.
  panel->raycastTarget = true;
  panel->gameObject()->SetActive(false);
  EXPECT_TRUE(app::SceneFromWorld(engine, {}).crosshair);
}

// The house preview is drawn lit like the world; at night it keeps its
// daylight brightness, so a taken site's red still reads.
TEST(SceneFromWorldTest, ThePreviewKeepsItsDaylightBrightnessAtNight) {
  engine::Engine engine;
  engine.CreateGameObject("Main Camera")->AddComponent<voxel::VoxelCamera>();
  auto* preview = engine.CreateGameObject("Preview")->AddComponent<voxel::VoxelMeshRenderer>();
  preview->mesh = std::make_shared<voxel::ChunkMesh>();
  preview->sharedMaterial = std::make_shared<voxel::Material>(voxel::Material{"Preview", {1, 0, 0, 1}, true, 0.7f});
  auto colour_at = [&](double day_fraction) {
    app::SceneSources sources;
    sources.dayFraction = day_fraction;
    const platform::RenderScene scene = app::SceneFromWorld(engine, sources);
    EXPECT_EQ(scene.meshes.size(), 1u);
    // What the shader makes of it in the open air: the sky light's share.
    const float lit = 0.3f + 0.7f * scene.sky.daylight;
    return glm::vec4(glm::vec3(scene.meshes.at(0).color) * lit, scene.meshes.at(0).color.a);
  };
  const glm::vec4 noon = colour_at(0.5), midnight = colour_at(0.0);
  EXPECT_NEAR(midnight.r, noon.r, 1e-4f) << "as bright at midnight as at noon";
  EXPECT_EQ(midnight.g, 0);
  EXPECT_FLOAT_EQ(midnight.a, 0.7f) << "as see-through";
  EXPECT_FLOAT_EQ(app::PreviewNightLift(1), 1);
}

}  // namespace
