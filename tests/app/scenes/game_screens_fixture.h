#pragma once
// The game scene's screens on the headless engine: the screens fixture plus a
// configuration manager with test tables, the ads facade on the headless ads
// backend, VoxelBuildMode with its outline cube, a first-person build control
// that records its DoBuild calls instead of building, and the shop and HUD as
// their makers lay them out. Counts the raises of the HUD's two
// class-wide notifications.
#include <memory>
#include <string>

#include "app/scenes/game_scene_screens.h"
#include "engine/ads/headless_ads_backend.h"
#include "engine/ads/mobile_ads.h"
#include "engine/resources.h"
#include "game/building/build_character_control.h"
#include "game/building/voxel_build_mode.h"
#include "game/config/config_mgr.h"
#include "game/config/config_tables.h"
#include "game/services/ads_control.h"
#include "game/ui/dialog_manager.h"
#include "game/ui/dialog_templates.h"
#include "game/ui/general_building_view.h"
#include "game/ui/house_icon.h"
#include "game/ui/screens_fixture.h"
#include "game/ui/voxel_ui_setting.h"

namespace screenstest {

class RecordingControl : public tombeck::BuildCharacterControl {
 public:
  Log* log = nullptr;
  void DoBuild(glm::vec3, glm::vec3, glm::vec3 hinted, int modelItems) override {
    log->push_back("DoBuild(" + std::to_string(modelItems) + (hinted == glm::vec3(0) ? ")" : ",hinted)"));
  }
};

inline const char* kThreeHouses =
    "id,name,price,gold,exp,maxbuild\n1,Hut,0,60,30,10\n2,Cottage,150,120,50,8\n3,Cabin,300,200,100,6\n";
inline const char* kLevels0_100_300 = "level,exp\n1,0\n2,100\n3,300\n";

class GameScreensFixture : public ScreensFixture {
 protected:
  void SetUp() override {
    ScreensFixture::SetUp();
    backend = std::make_shared<engine::ads::HeadlessAdsBackend>();
    backend->SetFill(true);
    engine::ads::MobileAds::SetBackend(backend);
  }
  void TearDown() override {
    engine::ads::MobileAds::SetBackend(nullptr);
    ScreensFixture::TearDown();
  }

  // The managers of the boot scene: configuration with these tables, ads.
  void Boot(const std::string& levels = kLevels0_100_300, const std::string& houses = kThreeHouses) {
    engine::ResourceRegistry& registry = engine->resources();
    registry.RegisterAsset<tombeck::ConfigLevel>(tombeck::kConfigLevelPath, [levels] {
      auto table = std::make_shared<tombeck::ConfigLevel>();
      table->ImportData(levels);
      return table;
    });
    registry.RegisterAsset<tombeck::ConfigHouse>(tombeck::kConfigHousePath, [houses] {
      auto table = std::make_shared<tombeck::ConfigHouse>();
      table->ImportData(houses);
      const auto& rows = table->GetAllRecord();
      for (std::size_t i = 0; i < rows.size(); ++i)
        rows[i]->AttachAssets(nullptr, tombeck::HouseIcons::SpriteName(static_cast<int>(i)));
      return table;
    });
    auto* config = store->gameObject()->AddComponent<tombeck::ConfigMgr>();
    bool loaded = false;
    config->Init([&] { loaded = true; });
    Frames(3);
    ASSERT_TRUE(loaded);
    ads = store->gameObject()->AddComponent<tombeck::AdsControl>();
  }

  // Ads initialised with interstitials allowed at once, and loaded.
  void InitAds() {
    auto info = api->GetAppInfo();
    info->inter_start = "0";
    api->UpdateAppInfor(info);
    ads->Init(false, {});
    Frames(2);
    ASSERT_TRUE(ads->IsInterReady());
  }

  void CreateScene() {
    engine->BeginBatch();
    control = engine->CreateGameObject("Player")->AddComponent<RecordingControl>();
    control->log = &log;
    mode = engine->CreateGameObject("VoxelBuildMode")->AddComponent<tombeck::VoxelBuildMode>();
    outlineCube = engine->CreateGameObject("OutlineCube");
    outlineCube->SetActive(false);
    mode->_OutlineCube = outlineCube;
    defaultShow = engine->CreateGameObject("DefaultHud");
    shop = tombeck::CreateGeneralBuildingView(canvas->transform(), defaultShow);
    hud = tombeck::CreateVoxelUISetting(canvas->transform(), shop, mode);
    // The dialogs over the HUD, as the scene has them (the abandon question).
    tombeck::RegisterDialogTemplates(engine->resources());
    dialogs = engine->CreateGameObject("DialogManager")->AddComponent<tombeck::DialogManager>();
    dialogs->anchorView = canvas->transform();
    engine->EndBatch();
    tombeck::BuildHud::E_OnShow_GeneralShop.Add([this] { ++shopRaises; });
    tombeck::BuildHud::E_OnShow_CompleteBuild.Add([this] { ++completeRaises; });
    Frames(2);
  }

  std::shared_ptr<engine::ads::HeadlessAdsBackend> backend;
  tombeck::AdsControl* ads = nullptr;
  RecordingControl* control = nullptr;
  tombeck::VoxelBuildMode* mode = nullptr;
  engine::GameObject* outlineCube = nullptr;
  engine::GameObject* defaultShow = nullptr;
  tombeck::GeneralBuildingView* shop = nullptr;
  tombeck::VoxelUISetting* hud = nullptr;
  tombeck::DialogManager* dialogs = nullptr;
  int shopRaises = 0;
  int completeRaises = 0;
};

}  // namespace screenstest
