/*
 * Checks the start screen and its settings view: a changed widget must reach the player's record
 * or a device preference at once and show the same state after a restart. StartSceneTest builds
 * both views under one ViewMgr, and its helpers tap from one to the other and wait for the switch.
 * Restart must be followed by another Build, which also renews the fixture's view pointers. The
 * last tests cover the order of analytics events against other actions, and the loading of the
 * game scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/game_frame.h"
#include "app/scenes/start_scene_views.h"
#include "engine/analytics/analytics_delivery.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_tree.h"
#include "game/frame/boot/loading_scene_mgr.h"
#include "game/ui/screens_fixture.h"
#include "game/ui/setting_view.h"
#include "game/ui/start_view.h"
#include "game/ui/view_mgr.h"

namespace {

using namespace tombeck;

// The fade, writing into the log when a hide starts.
class LoggingFade : public BaseViewAnimation {
 public:
  // Must be set before the first hide, since On_HideView uses it unchecked.
  screenstest::Log* log = nullptr;
  void On_HideView(engine::Callback callBack) override {
    // Logged before the base class runs, so the entry marks the start of the fade and its place
    // among the events can be compared.
    log->push_back("hide " + name());
    BaseViewAnimation::On_HideView(std::move(callBack));
  }
};

class StartSceneTest : public screenstest::ScreensFixture {
 protected:
  // The manager gets its anchor and its views inside the batch, so it is fully wired when the
  // batch ends. The second afterwards lets the first view settle.
  void Build() {
    engine->BeginBatch();
    start = CreateStartView(canvas->transform());
    setting = CreateSettingView(canvas->transform());
    mgr = engine->CreateGameObject("ViewMgr")->AddComponent<ViewMgr>();
    mgr->anchorView = canvas->transform();
    mgr->viewDatas = {start, setting};
    engine->EndBatch();
    RunFor(1);
  }
  // The wait covers the whole switch between the views; _nowView is checked only after it.
  void OpenSettings() {
    Tap("btnSetting");
    RunFor(1.2);
    ASSERT_EQ(mgr->_nowView.Get(), setting);
  }
  void CloseSettings() {
    Tap("btn_Close");
    RunFor(1.2);
    ASSERT_EQ(mgr->_nowView.Get(), start);
  }

  StartView* start = nullptr;
  SettingView* setting = nullptr;
  ViewMgr* mgr = nullptr;
};

TEST(SettingViewText, PercentOfTheSliderValueRoundedHalfAwayFromZero) {
  // 0.125 is exact in binary, so 12.5 is a true tie and must give 13, where rounding half to even
  // would give 12. 0.257 gives 25.7 and so 26.
  const std::pair<float, const char*> cases[] = {
      {0.257f, "26%"}, {0.125f, "13%"}, {1.0f, "100%"}, {kSensitivityMin, "5%"}, {kSensitivityMax, "200%"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(SettingView::SensitivityText(value), text) << value;
}

TEST_F(StartSceneTest, SliderAt0257Shows26PercentAndStoresTheFloatWidened) {
  Build();
  OpenSettings();
  // Counted after the view has opened, so only the slider's own save is measured.
  const int before = saves;
  setting->_Slider_Sensitivity->SetValue(0.257f);
  EXPECT_EQ(setting->txtProgressSensivity->text, "26%");
  EXPECT_EQ(saves, before + 1) << "the change is saved at once";
  Restart();
  // The record holds a double. Widening 0.257f does not give the literal 0.257, so the expected
  // value goes through float too; narrowing it back restores the slider's exact value.
  EXPECT_EQ(api->GetPlayerInfo()->sensitivity, static_cast<double>(0.257f));
  Build();
  OpenSettings();
  EXPECT_EQ(setting->_Slider_Sensitivity->value(), 0.257f);
  EXPECT_EQ(setting->txtProgressSensivity->text, "26%");
}

TEST_F(StartSceneTest, SoundOffSurvivesReopeningAndARestartAndRefreshesWriteNothing) {
  Build();
  const int before_open = saves;
  OpenSettings();
  EXPECT_EQ(saves, before_open) << "the first refresh runs before the handlers are wired";
  EXPECT_TRUE(setting->_Toggle_Sound->isOn());
  EXPECT_EQ(setting->txtProgressSensivity->text, "100%");

  Tap("_Toggle_Sound");
  EXPECT_FALSE(api->GetPlayerInfo()->sound);
  EXPECT_EQ(saves, before_open + 1);
  CloseSettings();
  OpenSettings();
  EXPECT_FALSE(setting->_Toggle_Sound->isOn());
  EXPECT_TRUE(setting->_Toggle_DayNight->isOn());
  EXPECT_TRUE(setting->_Toggle_Notification->isOn());
  // Reopening moves the sound toggle to off to match the record. If that ran the change handler,
  // the count would rise by more than the one tap.
  EXPECT_EQ(saves, before_open + 1) << "widgets that agree with the record write nothing back";

  Restart();
  Build();
  OpenSettings();
  EXPECT_FALSE(setting->_Toggle_Sound->isOn());
  EXPECT_TRUE(setting->_Toggle_DayNight->isOn());
  Tap("_Toggle_DayNight");
  Tap("_Toggle_Notification");
  EXPECT_FALSE(api->GetPlayerInfo()->daynight);
  EXPECT_FALSE(api->GetPlayerInfo()->notification);
  EXPECT_FALSE(api->GetPlayerInfo()->removeads) << "not touched by the settings";
}

// The analytics switch beside the three: its own key of the store, never the document.
TEST_F(StartSceneTest, TheAnalyticsSwitchIsKeptInItsOwnKeyAndShownAfterARestart) {
  using engine::analytics::AnalyticsDelivery;
  Build();
  OpenSettings();
  auto* toggle = engine::FindActiveWidget("_Toggle_Analytics")->GetComponent<engine::Toggle>();
  EXPECT_TRUE(toggle->isOn()) << "on until the player turns it off";
  const int before = saves;
  const std::string document = engine::PlayerPrefs::GetString("DataPlayer");
  Tap("_Toggle_Analytics");
  EXPECT_FALSE(AnalyticsDelivery::IsSendingOn());
  // The default of 1 stands for on, so reading 0 proves that the key was really written.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(AnalyticsDelivery::kSendingKey, 1), 0);
  EXPECT_EQ(saves, before + 1) << "one write, of the switch's key";
  EXPECT_EQ(engine::PlayerPrefs::GetString("DataPlayer"), document) << "the player document is not written";

  Restart();
  Build();
  OpenSettings();
  // Looked up again, because the earlier toggle belonged to the scene before the restart.
  EXPECT_FALSE(engine::FindActiveWidget("_Toggle_Analytics")->GetComponent<engine::Toggle>()->isOn());
  Tap("_Toggle_Analytics");
  EXPECT_TRUE(AnalyticsDelivery::IsSendingOn());
}

// On unless turned off; a preference of the device, which the host's frame
// follows, not a field of the player's document.
TEST_F(StartSceneTest, DynamicResolutionIsOnUntilTurnedOffAndStaysOffAcrossARestart) {
  Build();
  auto frame = std::make_unique<app::GameFrameReader>(*engine);
  OpenSettings();
  EXPECT_TRUE(setting->_Toggle_DynamicResolution->isOn());
  EXPECT_TRUE(frame->Read().dynamicResolution);
  Tap("_Toggle_DynamicResolution");
  EXPECT_FALSE(frame->Read().dynamicResolution);
  // The reader was made from the current engine, so it is released before the restart and made
  // anew afterwards.
  frame.reset();
  Restart();
  frame = std::make_unique<app::GameFrameReader>(*engine);
  // Read before Build, which shows that the frame follows the stored preference without a settings
  // view.
  EXPECT_FALSE(frame->Read().dynamicResolution);
  Build();
  OpenSettings();
  EXPECT_FALSE(setting->_Toggle_DynamicResolution->isOn());
  Tap("_Toggle_DynamicResolution");
  EXPECT_TRUE(frame->Read().dynamicResolution);
}

TEST_F(StartSceneTest, SettingsSwitchesBeforeItsEventAndRateReportsBeforeOpeningTheStore) {
  Build();
  auto* fade = start->gameObject()->AddComponent<LoggingFade>();
  fade->log = &log;
  // The replacement fade needs the view's own canvas group, as it still runs the base class's
  // hide.
  fade->canvasGroup = start->GetComponent<engine::CanvasGroup>();
  start->baseViewAnimation = fade;
  engine->app().openUrlHook = [this](const std::string& url) { log.push_back("open " + url); };

  Tap("btnRate");
  Tap("btnSetting");
  // The order is what matters here: the Rate event comes before the store opens, but the Setting
  // event comes after the hide has started.
  EXPECT_EQ(log, (screenstest::Log{"SelectContent(HUD_Start,Rate)", "open market://details?id=com.voxel.pemmora.varov",
                                   "hide StartView", "SelectContent(HUD_Start,Setting)"}));
}

TEST_F(StartSceneTest, PlayLoadsTheGameSceneBehindTheLoaderAndSendsNoEvent) {
  // The scene's builder only counts its runs, so a result of 1 means that one tap loaded the scene
  // once.
  int game_builds = 0;
  engine->RegisterScene(2, "Game", [&] { ++game_builds; });
  // The loader has to exist before the tap on Play, which goes through it.
  store->gameObject()->AddComponent<LoadingSceneMgr>();
  Build();
  Tap("btnStart");
  RunFor(0.5);
  EXPECT_EQ(game_builds, 1);
  EXPECT_EQ(engine::SceneManager::activeSceneIndex(), 2);
  EXPECT_TRUE(log.empty()) << log.front();
}

}  // namespace
