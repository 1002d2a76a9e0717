#pragma once
// A headless engine with a voxel world on flat terrain, in a fresh data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/voxel_world.h"

namespace voxel::testing {

class WorldTest : public ::testing::Test {
 protected:
  std::filesystem::path dir;
  std::unique_ptr<engine::Engine> engine;
  VoxelWorld* world = nullptr;

  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("voxel_world_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) +
           "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir);
    StartEngine();
    engine::Debug::Clear();
  }
  void TearDown() override {
    engine.reset();
    std::filesystem::remove_all(dir);
  }
  void StartEngine() {
    world = nullptr;
    engine.reset();
    engine = std::make_unique<engine::Engine>(engine::EngineOptions{dir.string(), TOMBECK_ASSETS_DIR});
  }
  // Flat ground: the top solid cells are at y = 4 (grass), so feet stand at 4.5.
  VoxelWorld* MakeWorld(const std::function<void(WorldSettings&)>& tweak = {}) {
    engine->BeginBatch();
    auto* go = engine->CreateGameObject("VoxelWorld");
    world = go->AddComponent<VoxelWorld>();
    world->settings.MakeBareFlat();
    if (tweak) tweak(world->settings);
    engine->EndBatch();
    return world;
  }
  void Tick(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine->Tick(1.0 / 60);
  }
  void TickSeconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60 + 0.5);
    Tick(frames);
  }
  std::optional<Voxel> At(Cell c) { return world->map().VoxelAt(c); }
  static bool LogHas(const std::string& part) {
    for (const auto& l : engine::Debug::Lines())
      if (l.text.find(part) != std::string::npos) return true;
    return false;
  }
};

}  // namespace voxel::testing
