/*
 * Runs the start-up chain on a headless engine and checks its order, its outcome and its failure
 * paths. Launch builds a boot scene with the managers and registers table loaders that record a
 * Snapshot as they run; a probe on the loading screen records one more. RunUntilStartScene then
 * ticks frames until the start scene is active, and the tests compare the recorded lines. Stored
 * preferences carry over from one Launch to the next, which is how a second start of the game is
 * played.
 */
#include "game/frame/boot/boot_mgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/headless_ads_backend.h"
#include "engine/ads/mobile_ads.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "game/config/config_mgr.h"
#include "game/config/config_tables.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "game/services/ads_control.h"
#include "game/services/remote_controller.h"
#include "support/engine_fixture.h"

namespace {

// The data rows of the shipped house table (its lines but the header).
int ShippedHouseRows() {
  std::ifstream in(std::string(TOMBECK_ASSETS_DIR) + "/DataTable/ConfigHouse.csv");
  // Starting at -1 takes off the header: a header, three rows and a blank last line give -1 + 4 =
  // 3. Blank lines add nothing.
  int rows = -1;
  for (std::string line; std::getline(in, line);) rows += !line.empty();
  return rows;
}

using namespace tombeck;

// This log line is the evidence that the remote step has begun, so it must match the text the
// controller logs when it has no endpoint.
constexpr const char* kRemoteStarted = "RemoteController: no remote configuration endpoint is set";

// What the chain has done so far, as one line.
std::string Snapshot(const char* step) {
  auto* ads = AdsControl::Instance();
  // The ads part needs a provider before the removed flag is looked at, so a manager that exists
  // but has not been set up reads as not initialised.
  return std::string(step) + ": document " + (engine::PlayerPrefs::HasKey(DataPath::DataKey) ? "stored" : "absent") +
         ", screen " + std::to_string(engine::Screen::width()) + "x" + std::to_string(engine::Screen::height()) + " @" +
         std::to_string(engine::Application::targetFrameRate()) + ", ads " +
         (ads && ads->provider() ? (ads->isRemoveAds() ? "removed" : "on") : "not initialised") + ", remote " +
         (engine::Debug::Contains(kRemoteStarted) ? "started" : "not started");
}

// The probe is created by AddComponent without arguments, so it reaches the fixture's list through
// this pointer. It is set for the length of one test and does not own the list.
std::vector<std::string>* g_events = nullptr;

// Sits on the loading screen: its OnEnable is the moment the start-scene load begins.
class LoadingShownProbe : public engine::Component {
 protected:
  void OnEnable() override {
    g_events->push_back(Snapshot("loading screen") + " (frame " + std::to_string(engine::Time::frameCount()) + ")");
  }
};

class BootChainTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { g_events = &events; }
  void TearDown() override {
    // The engine goes first, while g_events still points at the list, so a component that is
    // enabled during shutdown would not write through null.
    engine.reset();
    engine::ads::MobileAds::SetBackend(nullptr);
    g_events = nullptr;
  }

  // One launch of the game on the same data folder, screen width × height.
  void Launch(int width, int height) {
    // The old engine is gone before the events and the log are cleared, so nothing it writes on
    // its way out is counted for the new launch.
    engine.reset();
    events.clear();
    engine::Debug::Clear();
    engineOptions.screenWidth = width;
    engineOptions.screenHeight = height;
    StartEngine();
    // A new backend for each launch starts its initialise and show counts at zero.
    ads_backend = std::make_shared<engine::ads::HeadlessAdsBackend>();
    engine::ads::MobileAds::SetBackend(ads_backend);

    auto& registry = engine->resources();
    // The loaders run when a table is asked for, not here, so the order of the events is the order
    // in which the chain loads the tables.
    registry.RegisterAsset<ConfigHouse>(kConfigHousePath, [this] {
      events.push_back(Snapshot("house table"));
      return LoadTableAsset<ConfigHouse>(kConfigHousePath);
    });
    registry.RegisterAsset<ConfigLevel>(kConfigLevelPath, [this] {
      events.push_back(Snapshot("level table"));
      return LoadTableAsset<ConfigLevel>(kConfigLevelPath);
    });
    engine->RegisterScene(0, "Boot", [this] {
      auto* boot = engine->CreateGameObject("BootMgr");
      boot->AddComponent<BootMgr>();
      auto* store = boot->AddComponent<DataBaseModel>();
      boot->AddComponent<DataAPIController>()->model = store;
      boot->AddComponent<ConfigMgr>();
      boot->AddComponent<AdsControl>();
      boot->AddComponent<RemoteController>();
      auto* loader = boot->AddComponent<LoadingSceneMgr>();
      loader->uiObject = engine->CreateGameObject("LoadingScreen", boot->transform());
      loader->uiObject->AddComponent<LoadingShownProbe>();
      // The screen has to be inactive before the probe is first enabled, or an extra event would
      // come ahead of the house table and break the expected count of three.
      loader->uiObject->SetActive(false);
    });
    engine->RegisterScene(1, "Start", [this] { engine->CreateGameObject("StartScreen"); });
    engine->LoadScene(0);
  }

  // Runs frames until the start scene is up (or a limit); notes the frame the remote fetch began.
  void RunUntilStartScene() {
    // The 600-frame limit ends the loop when the chain stops early, as it does when a manager is
    // gone.
    for (int frame = 0; frame < 600 && engine->activeScene() != 1; ++frame) {
      Tick();
      // The log line stays once written, so the check for a negative value keeps the first frame
      // in which it was seen.
      if (remote_frame < 0 && engine::Debug::Contains(kRemoteStarted)) remote_frame = engine::Time::frameCount();
    }
  }

  std::shared_ptr<engine::ads::HeadlessAdsBackend> ads_backend;
  std::vector<std::string> events;
  long remote_frame = -1;
};

TEST(BootMgrTest, TheResolutionCapKeepsTheAspectAt720High) {
  struct Case {
    int w, h, want_w, want_h;
  };
  const Case cases[] = {
      {2340, 1080, 1560, 720}, {2400, 1080, 1600, 720}, {2560, 1440, 1280, 720},
      {1280, 720, 1280, 720},  {1600, 600, 1600, 600},  {1080, 2340, 332, 720} /* truncated */,
  };
  for (const auto& c : cases) {
    // Above 720 high, the width is scaled by 720 / height and cut to a whole number: 2340 × 720 /
    // 1080 = 1560, and 1080 × 720 / 2340 = 332.3 gives 332. Height decides, not the longer side,
    // so 1600x600 is left as it is.
    const glm::ivec2 got = BootMgr::CappedResolution(c.w, c.h);
    EXPECT_EQ(got, glm::ivec2(c.want_w, c.want_h)) << c.w << "x" << c.h;
  }
}

TEST_F(BootChainTest, AFirstLaunchRunsTheStepsInOrderAndReachesTheStartScene) {
  Launch(2340, 1080);
  RunUntilStartScene();

  ASSERT_EQ(engine->activeScene(), 1);
  EXPECT_NE(engine->Find("StartScreen"), nullptr);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "house table: document stored, screen 1560x720 @60, ads not initialised, remote not started");
  EXPECT_EQ(events[1], "level table: document stored, screen 1560x720 @60, ads not initialised, remote not started");
  // The frame number varies with the chain's timing, so it is cut off here and compared with
  // remote_frame on its own.
  EXPECT_EQ(events[2].substr(0, events[2].find(" (frame")),
            "loading screen: document stored, screen 1560x720 @60, ads on, remote not started")
      << "the scene load starts after ads, and the fetch right after it";
  EXPECT_EQ(events[2].substr(events[2].find(" (frame")), " (frame " + std::to_string(remote_frame) + ")")
      << "the remote fetch starts in the same frame as the scene load";
  EXPECT_EQ(ads_backend->InitializeCount(), 1);
  EXPECT_TRUE(engine::Screen::fullScreen());
  EXPECT_EQ(DataAPIController::Instance()->GetPlayerInventory()->level, 1);
  EXPECT_EQ(ConfigMgr::Instance()->_ConfigHouse()->GetLenghtRecord(), ShippedHouseRows()) << "every row loaded";
}

TEST_F(BootChainTest, ASecondLaunchLoadsTheDocumentAndRemovedAdsSkipTheInterstitial) {
  Launch(1280, 720);
  RunUntilStartScene();
  ASSERT_EQ(engine->activeScene(), 1);
  DataAPIController::Instance()->GetPlayerInfo()->removeads = true;
  // Setting removeads changes the object in memory; the test relies on UpdateLevel to store the
  // document with that flag in it, which the assert below confirms.
  DataAPIController::Instance()->UpdateLevel(4);
  const std::string stored = engine::PlayerPrefs::GetString(DataPath::DataKey);
  ASSERT_NE(stored.find(R"("removeads":true)"), std::string::npos);

  Launch(1280, 720);
  RunUntilStartScene();
  ASSERT_EQ(engine->activeScene(), 1);
  EXPECT_EQ(engine::Screen::width(), 1280) << "720 high keeps its resolution";
  // Full screen goes with a lowered resolution: the 1080-high first launch ends in full screen,
  // this 720-high one does not.
  EXPECT_FALSE(engine::Screen::fullScreen());
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[2].substr(0, events[2].find(" (frame")),
            "loading screen: document stored, screen 1280x720 @60, ads removed, remote not started");
  EXPECT_EQ(ads_backend->ShowCount(engine::ads::AdFormat::Interstitial), 0);
  EXPECT_EQ(engine::PlayerPrefs::GetString(DataPath::DataKey), stored) << "loading writes nothing";
  EXPECT_EQ(DataAPIController::Instance()->GetPlayerInventory()->level, 4);
}

TEST_F(BootChainTest, AnUnreadableDocumentDoesNotStopTheBoot) {
  Launch(1280, 720);
  engine::PlayerPrefs::SetString(DataPath::DataKey, "{\"info\":");
  Launch(1280, 720);
  RunUntilStartScene();
  EXPECT_EQ(engine->activeScene(), 1);
  // The broken text is kept under a second key, while the game goes on with fresh data, hence the
  // potion count of 0.
  EXPECT_EQ(engine::PlayerPrefs::GetString(DataBaseModel::kUnreadableKey), "{\"info\":");
  EXPECT_EQ(DataAPIController::Instance()->GetPotion(), 0);
}

TEST_F(BootChainTest, ASecondBootMgrFromReloadingTheBootSceneStartsNoChain) {
  Launch(1280, 720);
  RunUntilStartScene();
  ASSERT_EQ(engine->activeScene(), 1);
  // 30 serves as a marker, because a running chain would set the rate back to 60.
  engine::Application::SetTargetFrameRate(30);
  engine->LoadScene(0);
  Tick(10);
  EXPECT_EQ(engine::Application::targetFrameRate(), 30) << "the copy's chain would set 60 first";
  EXPECT_EQ(engine->FindObjectsOfType<BootMgr>().size(), 1u);
  EXPECT_EQ(ads_backend->InitializeCount(), 1);
}

TEST_F(BootChainTest, AMissingManagerEndsTheChainWithItsName) {
  Launch(1280, 720);
  // Launch loads the boot scene without ticking a frame, so the manager is gone before the chain
  // comes to need it.
  engine->Destroy(ConfigMgr::Instance());
  RunUntilStartScene();
  EXPECT_NE(engine->activeScene(), 1);
  EXPECT_TRUE(engine::Debug::Contains("ConfigMgr == null."));
  EXPECT_TRUE(testsupport::LogHas("the boot chain needs ConfigMgr"));
}

}  // namespace
