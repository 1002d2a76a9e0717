// Construction costs on a house of 1,500 cells (15 x 10 x 10, every cell a
// block) and on the largest shipped house:
//   BM_TapOnLargeHouse     one tap: the target search over the pending cells,
//                          the placement, RemovePointBuilder and the save of
//                          the document with the changed chunk, in one transaction
//   BM_TargetSearch        the target search alone, for the same pending list
//   BM_ReservationFrame    one frame of the 0.5-second reservation routine,
//                          with the chunk refreshes it requests
//   BM_ReservationShare    the routine's own share of a frame: one frame's
//                          batch of the reserving walk, refreshes only requested
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/building/build_character_control.h"
#include "game/building/model_cells.h"
#include "game/building/tap_target.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_model_placement.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/data/data_trigger.h"
#include "voxel/input_controller.h"
#include "voxel/model_loader.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace {

constexpr int kLargestShipped = 5;  // the last row of the house table
const glm::vec3 kAnchor(0, 4, 0);

std::string SolidBoxModel(int sx, int sy, int sz) {
  std::string text =
      "name Box\nsize " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(sz) + "\nkey B Brick\n";
  for (int y = 0; y < sy; ++y) {
    text += "layer " + std::to_string(y) + "\n";
    for (int z = 0; z < sz; ++z) text += std::string(static_cast<std::size_t>(sx), 'B') + "\n";
  }
  return text;
}

struct Scene {
  Scene() {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("tombeck-build-bench-" + std::to_string(rd()));
    engine = std::make_unique<engine::Engine>(engine::EngineOptions::With(dir.string(), TOMBECK_ASSETS_DIR));
    auto* data = engine->CreateGameObject("Data");
    auto* store = data->AddComponent<tombeck::DataBaseModel>();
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
    world->models.push_back(voxel::ParseModel(SolidBoxModel(15, 10, 10), "bench box", world->voxelDefinitions()));
    auto item = std::make_shared<voxel::ItemDefinition>();
    item->category = voxel::ItemCategory::Model;
    item->model = world->models.back().get();
    world->modelItems.push_back({item, 1});
    boxIndex = static_cast<int>(world->models.size()) - 1;
    player->AddInventoryItem(world->ItemForVoxel(world->GetVoxelDefinition("Planks")), 1e9f);
  }
  ~Scene() {
    engine.reset();
    tombeck::DataTrigger::ClearForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  voxel::ModelDefinition* Model(int index) { return world->models.at(static_cast<std::size_t>(index)).get(); }

  // Preview and confirmation of a house, then the reservation.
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
  tombeck::DataAPIController* api = nullptr;
  voxel::VoxelWorld* world = nullptr;
  tombeck::WorldModelPlacement* placement = nullptr;
  tombeck::VoxelBuildMode* mode = nullptr;
  voxel::InputController* input = nullptr;
  voxel::VoxelPlayer* player = nullptr;
  tombeck::BuildCharacterControl* control = nullptr;
  int boxIndex = -1;
};

void BM_TapOnLargeHouse(benchmark::State& state) {
  Scene scene;
  scene.StartConstruction(scene.boxIndex);
  const auto builder = scene.api->GetPlayerBuilder();
  voxel::VoxelCamera* cam = voxel::VoxelCamera::Main();
  std::size_t pending = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Aim the touch at a cell in the middle of the list.
    const glm::vec3 cell = builder->posBuilder[builder->posBuilder.size() / 2];
    scene.input->screenPos = cam->WorldToScreenPoint(cell);
    scene.input->screenPos.z = 0;
    state.ResumeTiming();

    scene.control->DoBuild(scene.control->cameraPosition(), scene.control->cameraForward(), glm::vec3(0), -1);

    state.PauseTiming();
    // Un-build the cell the tap filled, so every tap sees the same list size.
    const glm::vec3 filled = builder->posComplete.back();
    voxel::VoxelHitInfo hit;
    hit.voxelCenter = filled;
    scene.control->OnVoxelHit(hit);
    voxel::Chunk* chunk = nullptr;
    int index = -1;
    if (scene.world->GetVoxelIndex(filled, chunk, index, false)) scene.world->VoxelSetHole(chunk, index);
    pending = builder->posBuilder.size();
    state.ResumeTiming();
  }
  state.counters["pending_cells"] = static_cast<double>(pending);
}
BENCHMARK(BM_TapOnLargeHouse)->Unit(benchmark::kMicrosecond);

void BM_TargetSearch(benchmark::State& state) {
  Scene scene;
  const auto pending = tombeck::ModelCellPositions(*scene.Model(scene.boxIndex), 0, kAnchor + glm::vec3(0, 1, 0));
  const glm::vec3 camera(0, 6.1f, -16);
  const glm::vec3 toward = glm::normalize(pending[pending.size() / 2] - camera);
  const tombeck::TapTargetQuery query{camera, toward, camera, toward, camera};
  for (auto _ : state) benchmark::DoNotOptimize(tombeck::FindTapTarget(query, pending));
  state.counters["pending_cells"] = static_cast<double>(pending.size());
}
BENCHMARK(BM_TargetSearch)->Unit(benchmark::kMicrosecond);

// Arg 0: the largest shipped house; 1: the 1,500-cell box.
void BM_ReservationFrame(benchmark::State& state) {
  Scene scene;
  voxel::ModelDefinition* house = scene.Model(state.range(0) ? scene.boxIndex : kLargestShipped);
  int frames = 0;
  for (auto _ : state) {
    // One whole reservation (0.5 s, 30 frames and the one after), timed per frame.
    scene.placement->ModelPlace(kAnchor + glm::vec3(0, 1, 0), house, kAnchor, 0.5f, 0, 1, true, {});
    const auto begin = std::chrono::steady_clock::now();
    int n = 0;
    for (; n < 31; ++n) scene.engine->Tick(1.0 / 60);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(took.count() / n);
    frames += n;
  }
  state.counters["frames"] = frames;
  state.counters["house_cells"] = static_cast<double>(house->cells.size());
}
BENCHMARK(BM_ReservationFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReservationShare(benchmark::State& state) {
  Scene scene;
  voxel::ModelDefinition* house = scene.Model(state.range(0) ? scene.boxIndex : kLargestShipped);
  const int cells = static_cast<int>(house->cells.size());
  const int share = cells / 30;  // cells per frame at 60 frames a second over 0.5 s
  int start = 0;
  for (auto _ : state) {
    tombeck::ModelBounds bounds{kAnchor + glm::vec3(0, 1, 0), glm::vec3(1)};
    scene.placement->ModelPlace(kAnchor + glm::vec3(0, 1, 0), house, bounds, 0, 1, true, nullptr, start,
                                start + share - 1, false, true);
    start = (start + share) % (cells - share);
  }
  state.counters["cells_per_frame"] = share;
}
BENCHMARK(BM_ReservationShare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
