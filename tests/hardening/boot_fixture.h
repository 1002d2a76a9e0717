#pragma once
// The real game on the headless engine: the app's scenes, set up as main()
// sets them up, booted until the start screen has finished loading. The data
// folder and (for damaged-asset cases) the assets folder are the test's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/command_line.h"
#include "app/game_setup.h"
#include "engine/ads/mobile_ads.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "game/data/data_trigger.h"
#include "hardening/fault_vfs.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/desktop/sqlite_storage.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace hardening {

class BootFixture : public ::testing::Test {
 protected:
  void SetUp() override { FaultVfs::Get().Clear(); }
  void TearDown() override {
    FaultVfs::Get().Clear();
    engine_.reset();
    engine::ads::MobileAds::SetBackend(nullptr);
  }

  // A copy of the shipped assets that a case may damage.
  std::filesystem::path OwnAssets() {
    own_assets_ = std::make_unique<testsupport::TempDir>();
    std::filesystem::copy(TOMBECK_ASSETS_DIR, own_assets_->path(), std::filesystem::copy_options::recursive);
    assets_ = own_assets_->str();
    return own_assets_->path();
  }

  // One launch on the data folder; true when the start screen finished loading.
  // Without `withWorld` the start scene is an empty stand-in (the boot chain
  // is the game's own either way), which keeps document cases quick.
  bool Launch(bool withWorld = true, int maxFrames = 900) {
    engine_.reset();
    engine::Debug::Clear();
    engine_ = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(data_->str(), assets_));
    app::Options options;
    options.headless = true;
    if (beforeSetUp) beforeSetUp(*engine_);
    app::SetUpGame(*engine_, options, true);
    if (!withWorld) engine_->RegisterScene(1, "Start", [] {});
    engine_->LoadScene(0);
    for (int i = 0; i < maxFrames; ++i) {
      testsupport::Tick(*engine_);
      if (engine::Debug::Contains("Loading Scene Complete!")) return engine_->activeScene() == 1;
    }
    return false;
  }
  // Quits the running game as the player would (saves on quit) and closes its store.
  void Quit() {
    if (!engine_) return;
    engine_->SendApplicationQuit();
    engine_.reset();
  }

  // Writes straight into the data folder's database, as an earlier run (or damage) left it.
  void StoreRaw(const std::string& key, const std::string& text) {
    engine::SqliteStorage db(data_->str() + "/tombeck.db");
    engine::KeyValueStore(db).SetString(key, text);
  }
  std::string ReadRaw(const std::string& key) {
    engine::SqliteStorage db(data_->str() + "/tombeck.db");
    engine::KeyValueStore store(db);
    return store.HasKey(key) ? store.GetString(key) : "<none>";
  }

  static std::vector<std::string> Errors() { return testsupport::LogErrors(); }

  std::unique_ptr<testsupport::TempDir> data_ = std::make_unique<testsupport::TempDir>();
  std::string assets_ = TOMBECK_ASSETS_DIR;
  std::unique_ptr<engine::Engine> engine_;
  // Runs on each new engine before the game is set up on it (as main() sets its state).
  std::function<void(engine::Engine&)> beforeSetUp;

 private:
  std::unique_ptr<testsupport::TempDir> own_assets_;
};

}  // namespace hardening
