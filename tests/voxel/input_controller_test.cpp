// When an input base initialises its controller: once, after the voxel world
// has finished initialising, whichever of the two is made first.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/engine.h"
#include "support/engine_fixture.h"
#include "voxel/input_controller.h"
#include "voxel/voxel_world.h"

namespace voxel {
namespace {

class CountingInput : public InputController {
 public:
  int initializations = 0;
  bool Initialize() override {
    ++initializations;
    return true;
  }
};

// Made between the world and the input in one batch: its Start sees the
// input as the world's start left it.
class StartProbe : public engine::Component {
 public:
  engine::Ref<CountingInput> input;
  bool sawInitialized = false;

 protected:
  void Start() override { sawInitialized = input && input->isInitialized(); }
};

class InputStartTest : public testsupport::EngineTest {
 protected:
  VoxelWorld* MakeWorld() {
    auto* world = engine->CreateGameObject("VoxelWorld")->AddComponent<VoxelWorld>();
    world->settings.MakeBareFlat();
    world->settings.modelList.clear();
    world->settings.saveFileName.clear();
    return world;
  }
  CountingInput* MakeInput(bool active = true) {
    engine::GameObject* go = engine->CreateGameObject("Input");
    go->SetActive(active);
    return go->AddComponent<CountingInput>();
  }
};

TEST_F(InputStartTest, TheControllerStartsOnceTheWorldHasInitialised) {
  struct Case {
    std::string name;
    // Makes the scene, ticking where it needs to; returns the input.
    std::function<CountingInput*()> make;
  };
  const Case cases[] = {
      {"made after the world, in its batch",
       [this] {
         engine->BeginBatch();
         MakeWorld();
         CountingInput* input = MakeInput();
         engine->EndBatch();
         return input;
       }},
      {"made before the world, in its batch",
       [this] {
         engine->BeginBatch();
         CountingInput* input = MakeInput();
         MakeWorld();
         engine->EndBatch();
         return input;
       }},
      {"made after the world started",
       [this] {
         MakeWorld();
         Tick();
         return MakeInput();
       }},
      {"started before any world was made",
       [this] {
         CountingInput* input = MakeInput();
         Tick(2);
         EXPECT_EQ(input->initializations, 0);
         MakeWorld();
         return input;
       }},
      {"inactive when the world started, activated later",
       [this] {
         engine->BeginBatch();
         MakeWorld();
         CountingInput* input = MakeInput(false);
         engine->EndBatch();
         Tick(2);
         EXPECT_EQ(input->initializations, 0);
         input->gameObject()->SetActive(true);
         return input;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StartEngine();
    CountingInput* input = c.make();
    Tick(3);
    EXPECT_EQ(input->initializations, 1);
    EXPECT_TRUE(input->isInitialized());
  }
}

TEST_F(InputStartTest, AnInputWokenWithTheWorldIsStartedBeforeTheObjectsMadeBetweenThem) {
  // The objects after the world in its batch find the input ready in their
  // own Start (the character controller reads its first frame of input).
  engine->BeginBatch();
  MakeWorld();
  auto* probe = engine->CreateGameObject("Probe")->AddComponent<StartProbe>();
  CountingInput* input = MakeInput();
  probe->input = input;
  engine->EndBatch();
  Tick();
  EXPECT_TRUE(probe->sawInitialized);
  EXPECT_EQ(input->initializations, 1);
}

TEST_F(InputStartTest, WithoutAWorldTheControllerNeverStarts) {
  CountingInput* input = MakeInput();
  Tick(5);
  EXPECT_EQ(input->initializations, 0);
}

}  // namespace
}  // namespace voxel
