#pragma once
// A new player's document in a fresh data folder, for the benchmarks that
// save it: the engine, the store and the build record to fill.
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>

#include "engine/engine.h"
#include "game/data/data_base_model.h"
#include "game/data/data_path.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/desktop/sqlite_storage.h"

namespace bench {

struct DocumentStore {
  // `tune` runs on the opened database before the document is made (journal settings).
  explicit DocumentStore(const std::function<void(engine::Database&)>& tune = {}) {
    std::random_device rd;
    dir = std::filesystem::temp_directory_path() / ("tombeck-bench-" + std::to_string(rd()));
    engine = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(dir.string()));
    if (tune) tune(engine::SqliteDatabaseOf(engine->storage()));
    model = engine->CreateGameObject("Data")->AddComponent<tombeck::DataBaseModel>();
    model->CreateData({});
    builder = model->ReadData<tombeck::PlayerBuilder>(tombeck::DataPath::PlayerBuilder);
  }
  ~DocumentStore() {
    engine.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  DocumentStore(const DocumentStore&) = delete;
  DocumentStore& operator=(const DocumentStore&) = delete;

  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> engine;
  tombeck::DataBaseModel* model = nullptr;
  std::shared_ptr<tombeck::PlayerBuilder> builder;
};

}  // namespace bench
