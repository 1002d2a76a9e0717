#pragma once
// A headless game with what saves: the player document (DataBaseModel and
// DataAPIController, wired as the boot scene wires them) and a voxel world
// on flat ground whose chunks join every document save. Restart() is a new
// run on the same data folder; Snapshot() copies the database files as a kill
// at this moment would leave them, and reads them back in a fresh connection.
#include <gtest/gtest.h>

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/data/data_trigger.h"
#include "hardening/fault_vfs.h"
#include "platform/desktop/desktop_backends.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "voxel/voxel_world.h"

namespace hardening {

// What a fresh connection reads from a copy of the database files.
struct DiskState {
  bool opened = false;
  std::string document;  // "DataPlayer", "<none>" when absent
  int chunkRows = 0;
};

class SaveFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    FaultVfs::Get().Clear();
    engine::Debug::Clear();
  }
  void TearDown() override {
    FaultVfs::Get().Clear();
    engine_.reset();
  }

  // A new, empty data folder for the next Restart (the first run of a new player).
  void NewFolder() {
    engine_.reset();
    dir_ = std::make_unique<testsupport::TempDir>();
  }

  // A new run on the data folder: the world (with its saved chunks), then the
  // document, loaded or created.
  void Restart() {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(dir_->str(), TOMBECK_ASSETS_DIR));
    engine_->BeginBatch();
    auto* data = engine_->CreateGameObject("Data");
    store = data->AddComponent<tombeck::DataBaseModel>();
    api = data->AddComponent<tombeck::DataAPIController>();
    api->model = store;
    world = engine_->CreateGameObject("VoxelWorld")->AddComponent<voxel::VoxelWorld>();
    world->settings.MakeBareFlat();
    world->settings.modelList.clear();
    engine_->EndBatch();
    store->CreateData({});
  }

  // Quits the running game (the world and the document save on quit) and closes the store.
  void Quit() {
    if (!engine_) return;
    engine_->SendApplicationQuit();
    engine_.reset();
  }

  // One tap of construction: a block in a chunk of its own and the gold it pays,
  // saved together. Block k sits in chunk (k, 0, 0).
  static glm::vec3 BlockOf(int k) { return {16.0f * k + 3, 5, 3}; }
  void Tap(int k) {
    world->VoxelPlace(BlockOf(k), world->GetVoxelDefinition("Brick"), false, voxel::kWhite);
    api->UpdatePotion(10);
  }
  bool HasBlock(int k) const {
    const auto v = world->map().VoxelAt(voxel::CellOf(BlockOf(k)));
    return v && world->TypeOf(*v) == world->GetVoxelDefinition("Brick");
  }
  void Frames(int n) { testsupport::Tick(*engine_, n); }

  DiskState Snapshot() const {
    testsupport::TempDir copy;
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const auto from = dir_->path() / (std::string("tombeck.db") + suffix);
      if (std::filesystem::exists(from)) std::filesystem::copy_file(from, copy.path() / from.filename());
    }
    DiskState state;
    sqlite3* db = nullptr;
    const std::string path = (copy.path() / "tombeck.db").string();
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
      state.opened = true;
      state.document = Query(db, "SELECT value FROM prefs WHERE key = 'DataPlayer'");
      const std::string rows = Query(db, "SELECT COUNT(*) FROM voxel_chunks");
      state.chunkRows = rows == "<none>" ? 0 : std::stoi(rows);
    }
    sqlite3_close(db);
    return state;
  }

  static int LinesContaining(const std::string& part) { return testsupport::LogCount(part); }

  std::unique_ptr<testsupport::TempDir> dir_ = std::make_unique<testsupport::TempDir>();
  std::unique_ptr<engine::Engine> engine_;
  tombeck::DataBaseModel* store = nullptr;
  tombeck::DataAPIController* api = nullptr;
  voxel::VoxelWorld* world = nullptr;

 private:
  static std::string Query(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out = "<none>";
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    sqlite3_finalize(st);
    return out;
  }
};

}  // namespace hardening
