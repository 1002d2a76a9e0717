#pragma once
// The game's building pieces on a bare flat world, in a temporary data folder
// of their own: the benchmarks of taps, target searches and reservations
// share it. The player stands 16 cells south of the anchor with a billion
// planks; AddBoxHouse adds a solid box house beside the shipped ones.
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/building/build_character_control.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_model_placement.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/data/data_trigger.h"
#include "platform/desktop/desktop_backends.h"
#include "voxel/input_controller.h"
#include "voxel/model_loader.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace bench {

inline constexpr int kLargestShipped = 5;  // the last row of the house table
inline const glm::vec3 kAnchor(0, 4, 0);

// A model of sx x sy x sz bricks, every cell one.
inline std::string SolidBoxModel(int sx, int sy, int sz) {
  std::string text =
      "name Box\nsize " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(sz) + "\nkey B Brick\n";
  for (int y = 0; y < sy; ++y) {
    text += "layer " + std::to_string(y) + "\n";
    for (int z = 0; z < sz; ++z) text += std::string(static_cast<std::size_t>(sx), 'B') + "\n";
  }
  return text;
}

struct BuildScene {
  // `prepare` runs on the fresh data folder before the engine opens it.
  explicit BuildScene(const std::string& name, const std::function<void(const std::filesystem::path&)>& prepare = {}) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("tombeck-" + name + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    if (prepare) prepare(dir);
    engine = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(dir.string(), TOMBECK_ASSETS_DIR));
    auto* data = engine->CreateGameObject("Data");
    store = data->AddComponent<tombeck::DataBaseModel>();
    api = data->AddComponent<tombeck::DataAPIController>();
    api->model = store;
    store->CreateData({});

    engine->BeginBatch();
    auto* worldGo = engine->CreateGameObject("VoxelWorld");
    world = worldGo->AddComponent<voxel::VoxelWorld>();
    world->settings.MakeBareFlat();
    placement = worldGo->AddComponent<tombeck::WorldModelPlacement>();
    mode = engine->CreateGameObject("BuildMode")->AddComponent<tombeck::VoxelBuildMode>();
    mode->_OutlineCube = engine->CreateGameObject("OutlineCube");
    auto* playerGo = engine->CreateGameObject("Player");
    playerGo->transform()->SetPosition({0, 4.5f, -16});
    input = playerGo->AddComponent<voxel::InputController>();
    player = playerGo->AddComponent<voxel::VoxelPlayer>();
    engine->CreateGameObject("Main Camera", playerGo->transform())->AddComponent<voxel::VoxelCamera>();
    control = playerGo->AddComponent<tombeck::BuildCharacterControl>();
    control->SetWorld(world);
    engine->EndBatch();
    engine->Tick(1.0 / 60);
    player->AddInventoryItem(world->ItemForVoxel(world->GetVoxelDefinition("Planks")), 1e9f);
  }
  ~BuildScene() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  BuildScene(const BuildScene&) = delete;
  BuildScene& operator=(const BuildScene&) = delete;

  // The 15 x 10 x 10 box of 1,500 cells, as a house of the shop; its index.
  int AddBoxHouse() {
    world->models.push_back(voxel::ParseModel(SolidBoxModel(15, 10, 10), "bench box", world->voxelDefinitions()));
    auto item = std::make_shared<voxel::ItemDefinition>();
    item->category = voxel::ItemCategory::Model;
    item->model = world->models.back().get();
    world->modelItems.push_back({item, 1});
    return static_cast<int>(world->models.size()) - 1;
  }

  voxel::ModelDefinition* Model(int index) { return world->models.at(static_cast<std::size_t>(index)).get(); }

  // Preview and confirmation of house `index` on the anchor, then the
  // half-second reservation.
  void StartConstruction(int index) {
    mode->NumberModelNowBuild = index;
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = kAnchor;
    control->crosshairHitInfo.normal = {0, 1, 0};
    control->LookAt(kAnchor + glm::vec3(0, 5, 0));
    const glm::vec3 pos = control->cameraPosition(), fwd = control->cameraForward();
    control->DoBuild(pos, fwd, glm::vec3(0), index);
    control->DoBuild(pos, fwd, glm::vec3(0), index);
    for (int i = 0; i < 40; ++i) engine->Tick(1.0 / 60);
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> engine;
  tombeck::DataBaseModel* store = nullptr;
  tombeck::DataAPIController* api = nullptr;
  voxel::VoxelWorld* world = nullptr;
  tombeck::WorldModelPlacement* placement = nullptr;
  tombeck::VoxelBuildMode* mode = nullptr;
  voxel::InputController* input = nullptr;
  voxel::VoxelPlayer* player = nullptr;
  tombeck::BuildCharacterControl* control = nullptr;
};

}  // namespace bench
