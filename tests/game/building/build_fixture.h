#pragma once
// The game scene's build objects on a headless engine, in a fresh data folder:
// the player document (DataBaseModel + DataAPIController, created before the
// scene wakes), the analytics facade with a recording provider, a voxel world
// on flat ground (top solid cells at y = 4) carrying WorldModelPlacement, the
// build-mode controller with its outline cube, progress panel and camera
// poses, a HUD stand-in, and the player: BuildCharacterControl with a
// VoxelPlayer, a scripted input and a camera under a pivot (Trans_Camera).
//
// Restart() tears the engine down and builds the scene again on the same data
// folder, as a new run of the game would.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/building/build_character_control.h"
#include "game/building/build_hud.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_model_placement.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/data/data_trigger.h"
#include "game/services/ads_control.h"
#include "game/services/analytics_mgr.h"
#include "platform/desktop/desktop_backends.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "voxel/input_controller.h"
#include "voxel/model_loader.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace buildtest {

class RecordingAnalytics : public tombeck::IAnalytics {
 public:
  explicit RecordingAnalytics(std::vector<std::string>* log) : log_(log) {}
  void Initilize() override {}
  void Analytics_SendEvent_EarnVirtualCurrency(const std::string& name, int value) override {
    log_->push_back("EarnVirtualCurrency " + name + " " + std::to_string(value));
  }
  void Analytics_SendEvent_JoinGroup(const std::string&) override {}
  void Analytics_SendEvent_LevelEnd(const std::string& level, const std::string& success) override {
    log_->push_back("LevelEnd " + level + " " + success);
  }
  void Analytics_SendEvent_LevelStart(const std::string& level) override { log_->push_back("LevelStart " + level); }
  void Analytics_SendEvent_LevelUp(const std::string&, int) override {}
  void Analytics_SendEvent_PostScore(int, const std::string&, int) override {}
  void Analytics_SendEvent_SelectContent(const std::string&, const std::string&) override {}
  void Analytics_SendEvent_SpendVirtualCurrency(const std::string&, const std::string&, int) override {}
  void Analytics_SendEvent_TutorialBegin() override {}
  void Analytics_SendEvent_TutorialComplete() override {}
  void Analytics_SendEvent_UnlockAchievement(const std::string&) override {}

 private:
  std::vector<std::string>* log_;
};

// The HUD's part in construction: the build-complete panel, by position.
class FakeHud : public Varnholt::Base::DesignPattern::SceneSingleton<FakeHud>, public tombeck::BuildHud {
 public:
  FakeHud() { ServedBy<FakeHud>(); }
  using SceneSingleton<FakeHud>::Instance;
  std::vector<glm::vec3> shownAt;
  int tapsFoundNoCell = 0;
  void ShowBuildComplete(glm::vec3 position) override { shownAt.push_back(position); }
  void ShowTapFoundNoCell() override { ++tapsFoundNoCell; }
};

// Buttons pressed for one frame through the input base's own frame order.
class TestInput : public voxel::InputController {
 public:
  std::vector<voxel::InputButton> pressNext;

 protected:
  void UpdateInputState() override {
    for (auto b : pressNext) PressDown(b);
    pressNext.clear();
  }
};

// The scene, usable inside a test or in a child process of one.
class BuildScene {
 public:
  BuildScene() = default;
  BuildScene(const BuildScene&) = delete;
  BuildScene& operator=(const BuildScene&) = delete;
  virtual ~BuildScene() { Stop(); }

  void Stop() { engine_.reset(); }

  // Models added before the scene wakes (AddModel) are appended to the
  // world's model list on every (re)start: after the shipped houses when
  // keepShippedModels is set, else they are the whole list.
  void Start(const std::function<void(voxel::WorldSettings&)>& tweak = {}) {
    engine_ = std::make_unique<engine::Engine>(platform::DesktopEngineOptions(dataDir(), TOMBECK_ASSETS_DIR));
    auto* dataGo = engine_->CreateGameObject("Data");
    store = dataGo->AddComponent<tombeck::DataBaseModel>();
    api = dataGo->AddComponent<tombeck::DataAPIController>();
    api->model = store;
    store->CreateData({});

    engine_->BeginBatch();
    auto* services = engine_->CreateGameObject("Services");
    analytics = services->AddComponent<tombeck::AnalyticsMgr>();
    analytics->dicAnalytics.emplace_back(0, std::make_unique<RecordingAnalytics>(&events));
    services->AddComponent<tombeck::AdsControl>();  // before Init: continuations run at once

    auto* worldGo = engine_->CreateGameObject("VoxelWorld");
    world = worldGo->AddComponent<voxel::VoxelWorld>();
    world->settings.MakeBareFlat();
    world->settings.viewDistance = 2;
    if (!keepShippedModels) world->settings.modelList.clear();
    if (tweak) tweak(world->settings);
    placement = worldGo->AddComponent<tombeck::WorldModelPlacement>();

    auto* modeGo = engine_->CreateGameObject("BuildMode");
    mode = modeGo->AddComponent<tombeck::VoxelBuildMode>();
    auto* cube = engine_->CreateGameObject("OutlineCube");
    cube->SetActive(false);
    mode->_OutlineCube = cube;
    auto* canvas = engine_->CreateGameObject("Canvas");
    auto* panel = engine::CreateRect("BuildOption", canvas->transform(), engine::UiLayout::Fill());
    panel->gameObject()->SetActive(false);
    mode->_buildOption = panel->gameObject();
    mode->_txt_Complete = engine::CreateText("_txt_Complete", panel->transform(), engine::UiLayout::Fill(), "");
    mode->_txt_NumberVoxel = engine::CreateText("_txt_NumberVoxel", panel->transform(), engine::UiLayout::Fill(), "");
    mode->_image_fillVoxel = engine::CreateImage("_image_fillVoxel", panel->transform(), engine::UiLayout::Fill());

    hud = engine_->CreateGameObject("HUD")->AddComponent<FakeHud>();

    auto* playerGo = engine_->CreateGameObject("Player");
    playerGo->transform()->SetPosition({0, 4.5f, -8});
    input = playerGo->AddComponent<TestInput>();
    player = playerGo->AddComponent<voxel::VoxelPlayer>();
    auto* pivot = engine_->CreateGameObject("CameraPivot", playerGo->transform());
    auto* camGo = engine_->CreateGameObject("Main Camera", pivot->transform());
    camera = camGo->AddComponent<voxel::VoxelCamera>();
    auto* normalPose = engine_->CreateGameObject("NormalPose", playerGo->transform());
    auto* buildPose = engine_->CreateGameObject("BuildPose", playerGo->transform());
    buildPose->transform()->SetLocalPosition({0, 3, -2});
    // Tilted down like the game's build pose: the view in build mode is this
    // pose alone, and it meets the ground about eight cells ahead.
    buildPose->transform()->SetLocalEulerAngles({25, 0, 0});
    mode->Trans_Camera = pivot->transform();
    mode->Trans_NormalMode = normalPose->transform();
    mode->Trans_BuildMode = buildPose->transform();
    control = playerGo->AddComponent<tombeck::BuildCharacterControl>();
    control->SetWorld(world);
    engine_->EndBatch();

    world->Init();
    for (const auto& m : extraModels_) {
      world->models.push_back(m);
      auto def = std::make_shared<voxel::ItemDefinition>();
      def->name = m->name;
      def->category = voxel::ItemCategory::Model;
      def->model = m.get();
      world->modelItems.push_back({def, 1});
    }
    Tick();  // Start of everything
  }

  void Restart(const std::function<void(voxel::WorldSettings&)>& tweak = {}) {
    Stop();
    for (const auto& m : extraModels_) m->previewObject.Reset();
    Start(tweak);
  }

  // Index of the model in the world's list (without the shipped houses).
  int AddModel(const std::string& text) {
    // The model keeps the types its cells use alive; the world resolves them by name.
    extraModels_.push_back(voxel::ParseModel(text, "test model", voxel::VoxelDefinitions::WithDefaults()));
    return static_cast<int>(extraModels_.size()) - 1;
  }
  voxel::ModelDefinition* Model(int index) { return world->models[static_cast<std::size_t>(index)].get(); }

  // The shop's house choice: the table row's information in the build record.
  void ChooseHouse(const std::string& name, int gold, int exp) {
    auto builder = api->GetPlayerBuilder();
    builder->modelInFormation->name = name;
    builder->modelInFormation->id = 1;
    builder->modelInFormation->reward_gold = gold;
    builder->modelInFormation->reward_exp = exp;
    api->UpdatePlayerBuilder(builder);
  }

  void Hold(const std::string& voxelType, float quantity = 1000) {
    auto def = world->ItemForVoxel(world->GetVoxelDefinition(voxelType));
    ASSERT_TRUE(def) << voxelType;
    player->items.clear();
    player->selectedItemIndex = -1;
    player->AddInventoryItem(def, quantity);
  }

  void Tick(int frames = 1) { testsupport::Tick(*engine_, frames); }
  void TickSeconds(double seconds) { Tick(testsupport::FramesFor(seconds)); }

  // The voxel at p, its chunk made (with terrain) when missing.
  std::optional<voxel::Voxel> At(glm::vec3 p) {
    voxel::Chunk* chunk = nullptr;
    int index = -1;
    if (!world->GetVoxelIndex(p, chunk, index, true)) return std::nullopt;
    return chunk->voxel(index);
  }
  static bool LogHas(const std::string& part) { return testsupport::LogHas(part); }
  bool Solid(glm::vec3 p) {
    const auto v = At(p);
    return v && !v->IsEmpty();
  }
  std::shared_ptr<tombeck::PlayerBuilder> Builder() { return api->GetPlayerBuilder(); }

  virtual std::string dataDir() const { return dir_.str(); }

  testsupport::TempDir dir_;
  std::unique_ptr<engine::Engine> engine_;
  tombeck::DataBaseModel* store = nullptr;
  tombeck::DataAPIController* api = nullptr;
  tombeck::AnalyticsMgr* analytics = nullptr;
  voxel::VoxelWorld* world = nullptr;
  tombeck::WorldModelPlacement* placement = nullptr;
  tombeck::VoxelBuildMode* mode = nullptr;
  FakeHud* hud = nullptr;
  TestInput* input = nullptr;
  voxel::VoxelPlayer* player = nullptr;
  voxel::VoxelCamera* camera = nullptr;
  tombeck::BuildCharacterControl* control = nullptr;
  std::vector<std::string> events;
  bool keepShippedModels = false;

 private:
  std::vector<std::shared_ptr<voxel::ModelDefinition>> extraModels_;
};

class BuildFixture : public ::testing::Test, public BuildScene {
 protected:
  void SetUp() override { engine::Debug::Clear(); }
  void TearDown() override { Stop(); }
};

}  // namespace buildtest
