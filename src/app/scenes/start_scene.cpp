/*
 * Sets up the menu scene: a voxel world, a camera whose controller is given a target point in it,
 * and a canvas with two views. The views are built on the canvas and handed to the view manager,
 * start view first.
 */
#include "app/scenes/start_scene.h"

#include "app/scenes/start_scene_views.h"
#include "app/scenes/world_settings.h"
#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_factory.h"
#include "game/input/camera_controller.h"
#include "game/ui/setting_view.h"
#include "game/ui/start_view.h"
#include "game/ui/view_mgr.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_world.h"

namespace app {

void CreateStartScene() {
  engine::Engine& engine = engine::Engine::Instance();

  // The world behind the menu: the player's own, read and never written here.
  auto* world_object = engine.CreateGameObject("VoxelWorld");
  auto* world = world_object->AddComponent<voxel::VoxelWorld>();
  world->settings = GameWorldSettings();
  // These overrides must follow the assignment of the shared settings, which would otherwise
  // replace them.
  world->settings.saveWithPreferences = false;
  world->settings.viewDistance = 3;

  auto* target = engine.CreateGameObject("CameraTarget");
  target->transform()->SetPosition({8, 6, 8});
  auto* camera_object = engine.CreateGameObject("Main Camera");
  camera_object->AddComponent<voxel::VoxelCamera>();
  // The camera starts 18 above and 34 behind the target. The slope of that line is atan(18 / 34),
  // about 28 degrees, so the pitch below points it at the target.
  camera_object->transform()->SetPosition({8, 24, -26});
  camera_object->transform()->SetEulerAngles({28, 0, 0});
  camera_object->AddComponent<tombeck::CameraController>()->target = target->transform();
  world->SetAnchor(target->transform());

  auto* canvas = engine::CreateCanvas("Canvas");
  auto* views = engine.CreateGameObject("ViewMgr");
  auto* view_mgr = views->AddComponent<tombeck::ViewMgr>();
  view_mgr->anchorView = canvas->transform();
  view_mgr->viewDatas.push_back(tombeck::CreateStartView(canvas->transform()));
  view_mgr->viewDatas.push_back(tombeck::CreateSettingView(canvas->transform()));
}

}  // namespace app
