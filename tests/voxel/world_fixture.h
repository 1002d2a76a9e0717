#pragma once
// A headless engine with a voxel world on flat terrain, in a fresh data folder.
#include <gtest/gtest.h>

#include <functional>

#include "engine/transform.h"
#include "support/engine_fixture.h"
#include "voxel/voxel_world.h"

namespace voxel::testing {

class WorldTest : public testsupport::EngineTest {
 protected:
  VoxelWorld* world = nullptr;

  // A new engine on the same data folder; make the world again after it.
  void StartEngine() {
    world = nullptr;
    EngineTest::StartEngine();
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
  std::optional<Voxel> At(Cell c) { return world->map().VoxelAt(c); }
  static bool LogHas(const std::string& part) { return testsupport::LogHas(part); }
};

}  // namespace voxel::testing
