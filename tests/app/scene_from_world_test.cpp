// What the renderer is asked to draw, gathered from the engine's objects.
#include "app/scene_from_world.h"

#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_factory.h"
#include "voxel/first_person_controller.h"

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

}  // namespace
