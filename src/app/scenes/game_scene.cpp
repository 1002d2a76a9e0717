#include "app/scenes/game_scene.h"

#include <string>

#include "app/scenes/game_scene_screens.h"
#include "app/scenes/pause_menu.h"
#include "app/scenes/start_scene_views.h"
#include "app/scenes/touch_controls_layout.h"
#include "app/scenes/world_settings.h"
#include "engine/engine.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/building/build_character_control.h"
#include "game/building/build_voxel_hud.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_model_placement.h"
#include "game/config/config_house.h"
#include "game/config/config_mgr.h"
#include "game/config/starting_stock.h"
#include "game/input/dual_touch_controller.h"
#include "game/input/on_screen_joystick.h"
#include "game/ui/dialog_manager.h"
#include "game/ui/general_building_view.h"
#include "game/ui/house_icon.h"
#include "game/ui/inventory_bar.h"
#include "game/ui/setting_view.h"
#include "game/ui/voxel_ui_setting.h"
#include "game/world/landing_sound.h"
#include "game/world/player_place.h"
#include "game/world/world_clock.h"
#include "voxel/block_pop_in.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace app {
namespace {

// Carries VoxelBuildMode to where the house preview stands, since its own
// position is the point the site test checks.
class SiteProbe : public engine::Component {
 public:
  engine::Ref<tombeck::BuildCharacterControl> control;

 protected:
  void FixedUpdate() override { Follow(); }
  void Update() override { Follow(); }

 private:
  void Follow() {
    if (auto* c = control.Get(); c && c->modelBuildPreview) transform()->SetPosition(c->modelBuildPreviewPosition);
  }
};

// Over everything else: the dialogs (the abandon question, the pause menu)
// on a veil that takes every touch while one is open, and the start screen's
// settings view, shown from the pause menu.
void CreatePauseMenu(engine::Transform* canvas, tombeck::DualTouchController* controls,
                     tombeck::GeneralBuildingView* shop, tombeck::VoxelUISetting* hud) {
  engine::Engine& engine = engine::Engine::Instance();
  auto* anchor = engine::CreateRect("Dialogs", canvas, engine::UiLayout::Fill());
  auto* veil = engine::CreateImage("DialogVeil", anchor->transform(), engine::UiLayout::Fill(), {0, 0, 0, 0.55f});
  veil->gameObject()->SetActive(false);
  auto* manager = engine.CreateGameObject("DialogManager")->AddComponent<tombeck::DialogManager>();
  manager->anchorView = anchor->transform();
  tombeck::SettingView* settings = tombeck::CreateSettingView(canvas);
  auto* menu = engine.CreateGameObject("PauseMenu")->AddComponent<PauseMenu>();
  menu->dialogs = manager;
  menu->controls = controls;
  menu->shop = shop;
  menu->hud = hud;
  menu->settings = settings;
  menu->veil = veil->gameObject();
  // The HUD lays out its pause button ("btn_Pause"); the menu answers it.
  if (engine::GameObject* button = hud->gameObject()->FindChild("btn_Pause"))
    button->GetComponent<engine::Button>()->onClick.Add([ref = engine::Ref<PauseMenu>(menu)] {
      if (PauseMenu* m = ref.Get()) m->Open();
    });
}

}  // namespace

void CreateGameScene() {
  engine::Engine& engine = engine::Engine::Instance();
  tombeck::VoxelBuildMode::ResetToNormalMode();  // every visit to the scene starts in normal mode

  auto* world_object = engine.CreateGameObject("VoxelWorld");
  auto* world = world_object->AddComponent<voxel::VoxelWorld>();
  world->settings = GameWorldSettings();
  // Building consumes nothing: a house is limited by the player's patience, not a stock.
  world->settings.unlimitedBuilding = true;
  world_object->AddComponent<tombeck::WorldModelPlacement>();
  world_object->AddComponent<voxel::BlockPopIn>();
  world_object->AddComponent<tombeck::WorldClock>();

  // The player: feet on the ground at the spawn, the camera pivot that build
  // mode moves between its two poses, and the camera posed by the controller.
  auto* player_object = engine.CreateGameObject("Player");
  auto* player = player_object->AddComponent<voxel::VoxelPlayer>();
  auto* pivot = engine.CreateGameObject("CameraPivot", player_object->transform());
  engine.CreateGameObject("Main Camera", pivot->transform())->AddComponent<voxel::VoxelCamera>();
  auto* normal_pose = engine.CreateGameObject("Trans_NormalMode", player_object->transform());
  auto* build_pose = engine.CreateGameObject("Trans_BuildMode", player_object->transform());
  // Build mode looks down on the site from above and behind the player.
  build_pose->transform()->SetLocalPosition({0, 5, -5});
  build_pose->transform()->SetLocalEulerAngles({20, 0, 0});
  auto* control = player_object->AddComponent<tombeck::BuildCharacterControl>();
  control->SetWorld(world);
  player_object->AddComponent<tombeck::LandingSound>()->body = control;

  auto* mode_object = engine.CreateGameObject("VoxelBuildMode");
  auto* mode = mode_object->AddComponent<tombeck::VoxelBuildMode>();
  mode_object->AddComponent<SiteProbe>()->control = control;
  auto* outline = engine.CreateGameObject("_OutlineCube");
  outline->SetActive(false);
  mode->_OutlineCube = outline;
  mode->Trans_Camera = pivot->transform();
  mode->Trans_NormalMode = normal_pose->transform();
  mode->Trans_BuildMode = build_pose->transform();

  auto* canvas = engine::CreateCanvas("Canvas");
  tombeck::DualTouchController* touch_controls = CreateTouchControls(canvas->transform());
  // Along the bottom edge between the stick (up to 280) and the right-hand
  // buttons (from 330 before the right edge), narrower where they leave it
  // less room; on a portrait phone at the bottom, under the touch controls
  // (which stand higher there) and clear of both edges.
  auto* inventory =
      engine::CreateRect("InventoryBar", canvas->transform(), engine::UiLayout::At({0.5f, 0}, {-25, 10}, {640, 80}));
  engine::SetNarrowLayout(inventory, 1260, engine::UiLayout::At({0.5f, 0}, {-25, 10}, {480, 80}));
  engine::SetNarrowLayout(inventory, kNarrowScreen, engine::UiLayout::At({0.5f, 0}, {0, 10}, {540, 70}));
  inventory->fitMargin = 10;
  auto* bar = inventory->gameObject()->AddComponent<tombeck::InventoryBar>();
  bar->player = player;
  auto* hud_object = engine.CreateGameObject("VoxelHud");
  auto* hud = hud_object->AddComponent<tombeck::BuildVoxelHud>();
  // The inventory is on show from the start: the player sees what a tap lays.
  hud->inventoryPanel = engine.CreateGameObject("InventoryPanel", hud_object->transform());
  bar->hud = hud;
  if (engine::GameObject* bag = touch_controls->gameObject()->FindChild("ButtonInventory")) {
    bar->bagButton = bag->GetComponent<engine::Image>();
    bar->bagLabel = bag->GetComponentInChildren<engine::Text>();
  }

  auto* shop = tombeck::CreateGeneralBuildingView(canvas->transform(), inventory->gameObject());
  auto* ui = tombeck::CreateVoxelUISetting(canvas->transform(), shop, mode);

  auto* controls = engine.FindObjectOfType<tombeck::DualTouchController>();
  if (!controls) controls = canvas->gameObject()->GetComponentInChildren<tombeck::DualTouchController>(true);
  // The build-mode panel covers the screen, the stick included; the stick
  // still takes a finger through it, so the preview can be walked.
  if (auto* stick = controls->joystick_.Get()) stick->passThrough.emplace_back(shop->panel_BuildMode);
  CreatePauseMenu(canvas->transform(), controls, shop, ui);

  // After the batch wakes: the world knows its terrain and items, so the
  // player can stand on the ground and hold its blocks, and the shop's list
  // gets its house icons.
  world->Init();
  // The spawn stands in a clearing: the chunks around it grow no trees.
  for (int cx = -1; cx <= 1; ++cx)
    for (int cy = -1; cy <= 1; ++cy)
      for (int cz = -1; cz <= 1; ++cz)
        if (voxel::Chunk* chunk = world->GetOrCreateEmptyChunk(glm::vec3(cx * 16, cy * 16, cz * 16));
            chunk && !chunk->Has(voxel::ChunkFlags::Populated))
          world->SetChunkWithoutTrees(chunk);
  const glm::vec3 spawn(0.0f, static_cast<float>(world->TerrainHeight(0, 0)) + 1.0f, 0.0f);
  player_object->transform()->SetPosition(spawn);
  world->SetAnchor(player_object->transform());
  tombeck::GiveStartingStock(*world, *player);
  player->SelectItem(0);
  // Where the player left the world, looking where they looked, holding the
  // block they held (the spawn, ahead and the first block the first time).
  auto* place = player_object->AddComponent<tombeck::PlayerPlace>();
  place->control = control;
  place->player = player;
  place->Restore();
  if (auto* config = engine.FindObjectOfType<tombeck::ConfigMgr>())
    if (auto table = config->_ConfigHouse()) tombeck::HouseIcons::Attach(*table, world->models);
}

}  // namespace app
