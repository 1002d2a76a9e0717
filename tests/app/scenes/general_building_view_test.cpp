/*
 * Exercises the house shop through widget taps on the headless engine, checking what it displays,
 * what it writes into the player's builder record and how it closes. ShopTest loads the
 * configuration in SetUp, so a test prepares the stored record if it needs one, calls CreateScene,
 * opens the shop from the HUD button and then compares widgets, the record as JSON and the shared
 * call log. ShopExitTest replays one scenario for three exits, holding an interstitial open
 * between the press and the close.
 */
#include "game/ui/general_building_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/scenes/game_screens_fixture.h"
#include "engine/application.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "game/data/json_text.h"

namespace {

using namespace tombeck;
using screenstest::Log;

class ShopTest : public screenstest::GameScreensFixture {
 protected:
  // Boot has to come before CreateScene, which the tests call themselves once the stored record is
  // ready. Ads exist after this but stay uninitialised until a test calls InitAds.
  void SetUp() override {
    GameScreensFixture::SetUp();
    Boot();
  }
  // The 0.3 s wait lets the opening fade finish. A failed ASSERT here returns from this helper
  // only, so the calling test still runs on.
  void OpenShop() {
    Tap("btn_HouseShop");
    RunFor(0.3);
    ASSERT_TRUE(shop->gameObject()->activeSelf());
  }
  // Comparing the record as JSON text checks all five fields at once, and a mismatch prints both
  // records whole.
  std::string StoredHouse() const { return ToJson(*api->GetPlayerBuilder()->modelInFormation); }
  // A widget that is not active yields a placeholder with its name instead of a null dereference,
  // so the failed comparison says which one was missing.
  std::string Text(const std::string& widget) const {
    engine::GameObject* go = engine::FindActiveWidget(widget);
    return go ? go->GetComponentInChildren<engine::Text>()->text : "<" + widget + " not shown>";
  }
  // Which list rows are drawn in the chosen row's colour, in list order.
  std::vector<bool> Chosen() const {
    // The loop bound matches the three rows of kThreeHouses. A row that is not shown counts as not
    // chosen.
    std::vector<bool> out;
    for (int k = 0; k < 3; ++k) {
      engine::GameObject* item = engine::FindActiveWidget("HouseItem_" + std::to_string(k));
      out.push_back(item && item->GetComponent<engine::Image>()->color == shop->itemChosenColor);
    }
    return out;
  }
  // The record while no house is chosen. Its id 0 cannot be confused with a table row, since the
  // ids there start at 1.
  static constexpr const char* kNoHouse = R"({"id":0,"name":"not_have","price":0,"reward_gold":0,"reward_exp":0})";
};

TEST_F(ShopTest, TheListIsBuiltOnceAndTheSelectionSurvivesClosing) {
  CreateScene();
  const int before = saves;
  OpenShop();
  EXPECT_EQ(shop->transParent->children().size(), 4u) << "the template and three houses";
  EXPECT_EQ(Text("HouseItem_0"), "Hut");
  EXPECT_EQ(Text("HouseItem_2"), "Cabin");
  engine::GameObject* item = engine::FindActiveWidget("HouseItem_1");
  ASSERT_NE(item, nullptr);
  // Sprites are numbered by row index from 0, not by house id, so Cottage with id 2 has
  // HouseIcon/1. The icon is the row's first child.
  EXPECT_EQ(item->transform()->children().front()->gameObject()->GetComponent<engine::Image>()->sprite, "HouseIcon/1");
  EXPECT_EQ(shop->numberNowClick, 0);
  EXPECT_EQ(shop->m_Preview_Image->sprite, "HouseIcon/0");
  EXPECT_EQ(shop->m_Preview_Reward_Gold->text, "60$");
  EXPECT_EQ(shop->m_Preview_Reward_Exp->text, "30exp");
  EXPECT_EQ(saves, before) << "row 0 is shown, not stored";
  EXPECT_EQ(StoredHouse(), kNoHouse);
  EXPECT_EQ(Chosen(), (std::vector<bool>{true, false, false})) << "the row shown is marked in the list";

  Tap("HouseItem_2");
  EXPECT_EQ(Chosen(), (std::vector<bool>{false, false, true}));
  // List index 2 is the third table row, hence id 3 with its price 300, gold 200 and experience
  // 100.
  EXPECT_EQ(StoredHouse(), R"({"id":3,"name":"Cabin","price":300,"reward_gold":200,"reward_exp":100})");
  EXPECT_EQ(shop->m_Preview_Reward_Exp->text, "100exp");
  EXPECT_EQ(api->GetPlayerInventory()->potion, 0) << "choosing charges nothing";
  Tap("btnExit");
  ASSERT_FALSE(shop->gameObject()->activeSelf());

  OpenShop();
  // Still the template plus three rows: a list filled again on reopening would have 7 children.
  EXPECT_EQ(shop->transParent->children().size(), 4u);
  EXPECT_EQ(shop->numberNowClick, 2);
  EXPECT_EQ(shop->m_Preview_Image->sprite, "HouseIcon/2");
  EXPECT_EQ(shop->m_Preview_Reward_Gold->text, "200$");
  EXPECT_EQ(Chosen(), (std::vector<bool>{false, false, true})) << "still marked after reopening";
}

// The house previewed is the house paid for. The selection shown (row 0 at
// first, a row chosen for an earlier house) used to be built with whatever
// the stored record said: nothing for a second house of a kind, another
// house's rewards after a restart.
TEST_F(ShopTest, PreviewStoresTheHouseShownAndEntersBuildMode) {
  auto builder = api->GetPlayerBuilder();
  // The record names Cottage while the shop opens on row 0, so finding Hut in it later proves that
  // the preview wrote it.
  builder->modelInFormation->name = "Cottage";
  builder->modelInFormation->id = 2;
  api->UpdatePlayerBuilder(builder);
  CreateScene();
  OpenShop();
  Tap("btn_BuildPreview");
  EXPECT_EQ(log, (Log{"SelectContent(HUD,Shop_House)", "DoBuild(0)"}));
  EXPECT_TRUE(mode->IsPreviewMode);
  EXPECT_TRUE(VoxelBuildMode::IsBuildMode());
  EXPECT_FALSE(shop->panel_Model->activeSelf());
  EXPECT_TRUE(shop->panel_BuildMode->activeSelf());
  EXPECT_EQ(shop->tranPlayer, control->transform());
  EXPECT_NE(shop->m_Camera, nullptr);
  EXPECT_EQ(StoredHouse(), R"({"id":1,"name":"Hut","price":0,"reward_gold":60,"reward_exp":30})");

  // The handler is called directly, so its own check for build mode is tested whether or not a tap
  // could reach the row.
  shop->OnClick_Item(1);
  EXPECT_EQ(StoredHouse(), R"({"id":1,"name":"Hut","price":0,"reward_gold":60,"reward_exp":30})")
      << "list taps are ignored in build mode";
  EXPECT_EQ(shop->numberNowClick, 0);
}

TEST_F(ShopTest, AChoiceDuringAConstructionLeavesTheRewardsOfTheHouseUnderWay) {
  auto builder = api->GetPlayerBuilder();
  builder->modelInFormation->name = "Hut";
  builder->modelInFormation->id = 1;
  builder->modelInFormation->reward_gold = 60;
  // One placed model, numberModel 0 and two cells left in posBuilder describe a house that is
  // partly built.
  builder->numberModel = 0;
  builder->modelBuilders.push_back(std::make_shared<ModelBuilder>());
  builder->posBuilder = {{1, 6, 1}, {2, 6, 1}};
  api->UpdatePlayerBuilder(builder);
  const std::string underWay = StoredHouse();
  CreateScene();
  OpenShop();
  Tap("HouseItem_2");
  EXPECT_EQ(StoredHouse(), underWay);
  EXPECT_EQ(shop->numberNowClick, 2) << "the selection still changes";
  EXPECT_EQ(shop->m_Preview_Reward_Gold->text, "200$");
  Tap("btn_BuildPreview");
  EXPECT_EQ(StoredHouse(), underWay);
}

TEST_F(ShopTest, WhileThePreviewStandsTheHudButtonsUnderTheShopTakeNoTouch) {
  CreateScene();
  OpenShop();
  Tap("btn_BuildPreview");
  // Either button would leave a trace if it took the tap: the shop button a second raise and log
  // entry, the reward button a Gift_Reward entry.
  Tap("btn_HouseShop");
  Tap("_btn_Reward");
  EXPECT_EQ(shopRaises, 1) << "one opening";
  EXPECT_EQ(log, (Log{"SelectContent(HUD,Shop_House)", "DoBuild(0)"}));
  EXPECT_TRUE(shop->panel_BuildMode->activeSelf());
}

TEST_F(ShopTest, FourQuarterTurnsComeBackToZeroAndClosingKeepsTheRotation) {
  CreateScene();
  OpenShop();
  Tap("btn_BuildPreview");
  // The fifth turn leaves the rotation at 90, so the check after cancelling can tell a kept
  // rotation from one reset to 0.
  const int expected[] = {90, 180, 270, 0, 90};
  for (int turn : expected) {
    Tap("btnRotate");
    EXPECT_EQ(control->modelBuildRotation, turn);
  }
  Tap("btnCancel");
  EXPECT_FALSE(shop->gameObject()->activeSelf());
  EXPECT_EQ(control->modelBuildRotation, 90);
}

TEST_F(ShopTest, BuildIsRefusedWithoutAnAdWhileTheSiteIsTaken) {
  // A finished house around the build-mode object's position.
  auto builder = api->GetPlayerBuilder();
  auto house = std::make_shared<ModelBuilder>();
  house->xAxis = house->zAxis = 5;
  builder->modelBuilders = {house};
  // With numberModel -1 no construction is under way, so the stored house counts as finished and
  // only its place stands in the way.
  builder->numberModel = -1;
  api->UpdatePlayerBuilder(builder);
  InitAds();
  CreateScene();
  OpenShop();
  Tap("btn_BuildPreview");
  // Run by hand so that IsCanBuild reflects the occupied site before the press.
  mode->OnUpdate_BuildMode();
  ASSERT_FALSE(mode->IsCanBuild());
  // Drops the entries of the opening and the preview, leaving the log to show only what the
  // refused press does.
  log.clear();
  std::vector<std::string> played;
  engine->app().playSoundHook = [&](const std::string& name) { played.push_back(name); };
  Tap("btnBuild");
  EXPECT_EQ(played, (std::vector<std::string>{GeneralBuildingView::kRefusalSound}))
      << "the refusal is heard in the click's place";
  Tap("btnRotate");
  EXPECT_EQ(played.back(), "click");
  // The hook refers to the local vector, so it is removed before that goes out of scope.
  engine->app().playSoundHook = nullptr;
  Frames(2);
  EXPECT_EQ(backend->ShowCount(engine::ads::AdFormat::Interstitial), 0);
  EXPECT_TRUE(log.empty()) << log.front();
  EXPECT_TRUE(shop->gameObject()->activeSelf());
  EXPECT_TRUE(mode->IsPreviewMode);
  EXPECT_EQ(shopRaises, 1) << "only the opening";
}

// Each way out waits for the interstitial to close, then closes the shop and
// raises E_OnShow_GeneralShop once, however often it was pressed meanwhile.
struct ExitPath {
  // Also the name of the test instance, so it may hold only letters, digits and underscores.
  const char* button;
  bool preview;  // pressed from the build-mode panel
  Log log;       // what the step did after the ad, beyond the opening's event
  std::function<void(const screenstest::RecordingControl&, const VoxelBuildMode&)> check;
};

class ShopExitTest : public ShopTest, public ::testing::WithParamInterface<ExitPath> {};

TEST_P(ShopExitTest, ClosesOnceAfterTheInterstitial) {
  const ExitPath& path = GetParam();
  InitAds();
  CreateScene();
  OpenShop();
  Tap("HouseItem_1");
  if (path.preview) Tap("btn_BuildPreview");
  // Set by hand because RecordingControl only records DoBuild. Cancelling must clear the flag and
  // building must leave it set.
  control->modelBuildPreview = true;
  log.clear();
  Tap(path.button);
  ASSERT_EQ(backend->OnScreen(), engine::ads::AdFormat::Interstitial);
  EXPECT_TRUE(shop->gameObject()->activeSelf()) << "open while the ad shows";
  EXPECT_EQ(shopRaises, 1);
  // Further presses while the ad is up, sent straight to the handlers. If one of them counted,
  // shopRaises would pass 2 or the log would hold an extra entry.
  if (path.preview) shop->OnClick_Cancel(), shop->OnClick_Build();
  shop->OnClick_Exit();
  EXPECT_TRUE(log.empty()) << log.front();
  backend->Close();
  Frames(2);
  EXPECT_FALSE(shop->gameObject()->activeSelf());
  EXPECT_TRUE(defaultShow->activeSelf());
  EXPECT_EQ(shopRaises, 2);
  EXPECT_EQ(log, path.log);
  path.check(*control, *mode);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ShopExitTest,
    ::testing::Values(
        ExitPath{"btnExit", false, {}, [](const screenstest::RecordingControl&, const VoxelBuildMode&) {}},
        ExitPath{"btnBuild",
                 true,
                 {"DoBuild(1)"},
                 [](const screenstest::RecordingControl& control, const VoxelBuildMode& mode) {
                   // The 1 matches the argument of DoBuild(1); the preview was DoBuild(0), and
                   // cancelling goes back to -1.
                   EXPECT_EQ(mode.NumberModelNowBuild, 1);
                   EXPECT_FALSE(mode.IsPreviewMode);
                   EXPECT_FALSE(VoxelBuildMode::IsBuildMode()) << "normal mode again";
                   EXPECT_TRUE(control.modelBuildPreview) << "the confirmation is the controller's";
                 }},
        ExitPath{"btnCancel",
                 true,
                 {},
                 [](const screenstest::RecordingControl& control, const VoxelBuildMode& mode) {
                   EXPECT_FALSE(control.modelBuildPreview) << "ModelPreviewCancel";
                   EXPECT_FALSE(mode.IsPreviewMode);
                   EXPECT_EQ(mode.NumberModelNowBuild, -1);
                   EXPECT_FALSE(VoxelBuildMode::IsBuildMode());
                 }}),
    [](const ::testing::TestParamInfo<ExitPath>& p) { return std::string(p.param.button); });

}  // namespace
