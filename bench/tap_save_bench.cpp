// One tap on a house half built (the largest shipped house, the Manor, and a
// solid box of 1,500 blocks, whose build lists make a document of 42 KB): the target search, the
// placement, the document and chunk save and the commit, timed tap by tap
// (p50, p99, the slowest), with what each tap costs the storage, counted by a
// pass-through VFS: pages appended to the WAL, pages the checkpoints write
// back into the database file and the syncs, all per tap.
//
// The database settings are the variants: the game's own (whatever
// engine::Database sets) against the settings the game used before
// (4 KiB pages, a checkpoint every 1,000 WAL pages, no WAL size limit) and a
// few page sizes for comparison. A page size only takes on a new file, so
// each variant makes its file first and the engine opens it as an existing one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "counting_vfs.h"
#include "engine/database.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/storage/sqlite_storage.h"
#include "engine/transform.h"
#include "game/building/build_character_control.h"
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

using Clock = std::chrono::steady_clock;

constexpr int kLargestShipped = 5;  // the last row of the house table
const glm::vec3 kAnchor(0, 4, 0);

struct Settings {
  const char* label;
  int pageSize;        // 0: the game's own, on a file the game makes
  int autocheckpoint;  // WAL pages between checkpoints; 0: the game's own
};

const Settings kSettings[] = {
    {"game", 0, 0},
    {"4K pages, checkpoint at 1,000, no WAL limit", 4096, 1000},
    {"8K pages, checkpoint at 1,000", 8192, 1000},
    {"16K pages, checkpoint at 1,000", 16384, 1000},
    {"4K pages, checkpoint at 4,000", 4096, 4000},
};

// A box of 15 x 10 x 10 blocks, every cell one: the 1,500-cell document.
std::string SolidBoxModel(int sx, int sy, int sz) {
  std::string text =
      "name Box\nsize " + std::to_string(sx) + " " + std::to_string(sy) + " " + std::to_string(sz) + "\nkey B Brick\n";
  for (int y = 0; y < sy; ++y) {
    text += "layer " + std::to_string(y) + "\n";
    for (int z = 0; z < sz; ++z) text += std::string(static_cast<std::size_t>(sx), 'B') + "\n";
  }
  return text;
}

void MakeFile(const std::filesystem::path& file, int pageSize) {
  sqlite3* db = nullptr;
  const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) + "; PRAGMA journal_mode=WAL;";
  if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot make " + file.string() + ": " + why);
  }
  sqlite3_close(db);
}

struct Scene {
  Scene(const Settings& settings, bool box) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("tombeck-tap-bench-" + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    if (settings.pageSize) MakeFile(dir / "tombeck.db", settings.pageSize);
    engine = std::make_unique<engine::Engine>(engine::EngineOptions::With(dir.string(), TOMBECK_ASSETS_DIR));
    // The former settings had no WAL size limit; the game's own keep theirs.
    if (settings.autocheckpoint)
      engine::SqliteDatabaseOf(engine->storage())
          .Exec("PRAGMA wal_autocheckpoint=" + std::to_string(settings.autocheckpoint) +
                "; PRAGMA journal_size_limit=-1");
    auto* data = engine->CreateGameObject("Data");
    store = data->AddComponent<tombeck::DataBaseModel>();
    api = data->AddComponent<tombeck::DataAPIController>();
    api->model = store;
    store->CreateData({});

    engine->BeginBatch();
    auto* worldGo = engine->CreateGameObject("VoxelWorld");
    world = worldGo->AddComponent<voxel::VoxelWorld>();
    world->settings.MakeBareFlat();
    worldGo->AddComponent<tombeck::WorldModelPlacement>();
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
    int house = kLargestShipped;
    if (box) {
      world->models.push_back(voxel::ParseModel(SolidBoxModel(15, 10, 10), "bench box", world->voxelDefinitions()));
      auto item = std::make_shared<voxel::ItemDefinition>();
      item->category = voxel::ItemCategory::Model;
      item->model = world->models.back().get();
      world->modelItems.push_back({item, 1});
      house = static_cast<int>(world->models.size()) - 1;
    }

    // Preview and confirmation, then the half-second reservation.
    mode->NumberModelNowBuild = house;
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = kAnchor;
    control->crosshairHitInfo.normal = {0, 1, 0};
    control->LookAt(kAnchor + glm::vec3(0, 5, 0));
    const glm::vec3 pos = control->cameraPosition(), fwd = control->cameraForward();
    control->DoBuild(pos, fwd, glm::vec3(0), house);
    control->DoBuild(pos, fwd, glm::vec3(0), house);
    for (int i = 0; i < 40; ++i) engine->Tick(1.0 / 60);
    builder = api->GetPlayerBuilder();
  }
  ~Scene() {
    engine.reset();
    tombeck::DataTrigger::ClearForTests();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  std::size_t Cells() const { return builder->posBuilder.size() + builder->posComplete.size(); }

  // One tap aimed at the middle of the pending list; false when it filled nothing.
  bool Tap() {
    const std::size_t before = builder->posComplete.size();
    const glm::vec3 cell = builder->posBuilder[builder->posBuilder.size() / 2];
    input->screenPos = voxel::VoxelCamera::Main()->WorldToScreenPoint(cell);
    input->screenPos.z = 0;
    const auto t0 = Clock::now();
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), -1);
    lastTapUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return builder->posComplete.size() > before;
  }

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> engine;
  tombeck::DataBaseModel* store = nullptr;
  tombeck::DataAPIController* api = nullptr;
  voxel::VoxelWorld* world = nullptr;
  tombeck::VoxelBuildMode* mode = nullptr;
  voxel::InputController* input = nullptr;
  voxel::VoxelPlayer* player = nullptr;
  tombeck::BuildCharacterControl* control = nullptr;
  std::shared_ptr<tombeck::PlayerBuilder> builder;
  double lastTapUs = 0;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

constexpr int kTimedTaps = 240;

// The timed taps take the house across half built (the Manor from a quarter
// to three quarters, the box from 42% to 58%), one frame between taps.
void BM_TapSave(benchmark::State& state) {
  const bool box = state.range(0) == 1;
  const Settings& settings = kSettings[state.range(1)];
  auto& vfs = bench::CountingVfs::Install();
  Scene scene(settings, box);
  const std::size_t cells = scene.Cells();
  if (cells < kTimedTaps) {
    state.SkipWithError("the house reserved fewer cells than the taps timed");
    return;
  }
  const auto tick = [&] { scene.engine->Tick(1.0 / 60); };
  while (scene.builder->posComplete.size() + kTimedTaps / 2 < cells / 2) {
    if (!scene.Tap()) {
      state.SkipWithError("a tap on the pending cells filled nothing");
      return;
    }
    tick();
  }
  std::vector<double> taps;
  const std::size_t documentBytes = scene.store->DocumentText().size();
  const bench::StorageCounts start = vfs.counts();
  for (auto _ : state) {
    if (!scene.Tap()) {
      state.SkipWithError("a tap on the pending cells filled nothing");
      return;
    }
    state.SetIterationTime(scene.lastTapUs / 1e6);
    taps.push_back(scene.lastTapUs);
    tick();
  }
  const bench::StorageCounts spent = vfs.counts() - start;
  const double n = static_cast<double>(taps.size());
  state.SetLabel(std::string(box ? "box" : "Manor") + ", " + settings.label);
  state.counters["house_cells"] = static_cast<double>(cells);
  state.counters["document_bytes"] = static_cast<double>(documentBytes);
  engine::Database::Statement pageSize(engine::SqliteDatabaseOf(scene.engine->storage()), "PRAGMA page_size");
  state.counters["page_size"] = pageSize.Step() ? static_cast<double>(pageSize.Int(0)) : 0;
  state.counters["p50_us"] = Percentile(taps, 0.5);
  state.counters["p99_us"] = Percentile(taps, 0.99);
  state.counters["max_us"] = Percentile(taps, 1.0);
  state.counters["wal_pages"] = static_cast<double>(spent.wal.pages) / n;
  state.counters["wal_KiB"] = static_cast<double>(spent.wal.bytes) / 1024 / n;
  state.counters["db_pages"] = static_cast<double>(spent.db.pages) / n;
  state.counters["syncs"] = static_cast<double>(spent.wal.syncs + spent.db.syncs) / n;
}
BENCHMARK(BM_TapSave)
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, static_cast<int>(std::size(kSettings)) - 1, 1)})
    ->ArgNames({"box", "settings"})
    ->Iterations(kTimedTaps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
