/*
 * Checks the HUD, from the pure level derivation to its labels, buttons and panels. A typical
 * HudTest stores an inventory or a builder record, calls CreateScene, then changes the data
 * through the api or taps a widget and compares labels, stored data, analytics log, sounds and
 * save count. The finish-now purchase, rewarded gold, abandoning a house, the completion panel and
 * the missed-tap cue are each followed to their end. Tests that need an ad call InitAds first;
 * without it, actions that would show an interstitial go on at once.
 */
#include "game/ui/voxel_ui_setting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/scenes/game_screens_fixture.h"
#include "engine/application.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "game/ui/level_progress.h"
#include "voxel/input_controller.h"

namespace {

// How often the host was asked for a sound in the last few it keeps.
long Played(const std::string& name) {
  const auto& played = engine::Audio::Played();
  return std::count(played.begin(), played.end(), name);
}

using namespace tombeck;
using screenstest::Log;

// The Rec. 709 weights for red, green and blue, which add up to 1, so white gives 1. Alpha is
// ignored.
float Luminance(glm::vec4 c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The records are shared pointers, so they outlive the local table they were read from.
std::vector<std::shared_ptr<ConfigLevelRecord>> Levels(const std::string& csv) {
  ConfigLevel table;
  table.ImportData(csv);
  return table.GetAllRecord();
}

TEST(LevelProgressTest, ThresholdsZeroHundredThreeHundred) {
  const auto rows = Levels(screenstest::kLevels0_100_300);
  struct Case {
    int experience, level;
    float fill;
  };
  // The bar shows the way from one threshold to the next: at 200 it is (200 - 100) / (300 - 100) =
  // 0.5. The last row only ends level 2, so 300 and anything above stay at level 2 with a full
  // bar.
  const Case cases[] = {{0, 1, 0.0f},   {50, 1, 0.5f},  {99, 1, 0.99f}, {100, 2, 0.0f},
                        {200, 2, 0.5f}, {300, 2, 1.0f}, {301, 2, 1.0f}, {5000, 2, 1.0f}};
  for (const Case& c : cases) {
    const LevelProgress p = DeriveLevel(rows, c.experience);
    EXPECT_EQ(p.level, c.level) << c.experience;
    EXPECT_FLOAT_EQ(p.fill, c.fill) << c.experience;
  }
  const LevelProgress below = DeriveLevel(Levels("level,exp\n1,10\n2,20\n"), 5);
  EXPECT_EQ(below.level, 0) << "below the first threshold";
  EXPECT_EQ(below.fill, 0.0f);
  // A single row has no next threshold to measure against; the result is level 0 with a full bar.
  const LevelProgress single = DeriveLevel(Levels("level,exp\n1,0\n"), 0);
  EXPECT_EQ(single.level, 0);
  EXPECT_EQ(single.fill, 1.0f) << "on the last threshold: full";
}

// A button without a child named Text gives an empty caption rather than a null dereference.
std::string CaptionOf(engine::Button* button) {
  engine::GameObject* caption = button->gameObject()->FindChild("Text");
  return caption ? caption->GetComponent<engine::Text>()->text : "";
}

class HudTest : public screenstest::GameScreensFixture {
 protected:
  void SetUp() override {
    GameScreensFixture::SetUp();
    Boot();
  }
  // potion is the gold balance. The level is stored as given, not derived from the experience, so
  // a test can store one that disagrees.
  void SetInventory(int gold, int experience, int level) {
    auto inv = api->GetPlayerInventory();
    inv->potion = gold;
    inv->experience = experience;
    inv->level = level;
    api->UpdatePlayerInventory(inv);
  }
  float Fill() const { return hud->_Image_ProgressExperience->fillAmount(); }
  // Shows the construction panel, as the build code does while a house goes up.
  void ShowConstruction(int price) {
    // Needs CreateScene first, as mode, outlineCube and hud are null until then. The frame at the
    // end lets the HUD take up the panel.
    mode->_buildOption->SetActive(true);
    outlineCube->SetActive(true);
    hud->numberPosionBuildComplete = price;
    Frame();
  }
};

TEST_F(HudTest, LabelsAndBarFollowTheDocumentAndALevelChangeIsStoredAndReportedOnce) {
  SetInventory(250, 50, 1);
  CreateScene();
  EXPECT_EQ(hud->_Text_Gold->text, "250$");
  EXPECT_EQ(hud->_Text_Level->text, "Lv.1");
  EXPECT_FLOAT_EQ(Fill(), 0.5f);
  EXPECT_TRUE(log.empty()) << "the stored level agrees: " << log.front();

  const int before = saves;
  // UpdateExp sets the total while UpdatePotion adds to the balance: 100, 200 and 400 here are
  // totals, and -100 further down turns 250 into 150.
  api->UpdateExp(100);
  EXPECT_EQ(hud->_Text_Level->text, "Lv.2");
  EXPECT_FLOAT_EQ(Fill(), 0.0f);
  EXPECT_EQ(api->GetPlayerInventory()->level, 2);
  EXPECT_EQ(saves, before + 2) << "the experience, then the level";
  api->UpdateExp(200);
  EXPECT_FLOAT_EQ(Fill(), 0.5f);
  api->UpdateExp(400);
  EXPECT_FLOAT_EQ(Fill(), 1.0f);
  EXPECT_EQ(hud->_Text_Level->text, "Lv.2");
  EXPECT_EQ(log, (Log{"LevelUp(Player,2)"}));
  EXPECT_EQ(Played("levelup"), 1) << "one chime for the one new level";
  // Two writes for the first change, with its new level, and one each for the totals 200 and 400,
  // which stay at level 2.
  EXPECT_EQ(saves, before + 4) << "unchanged levels are not written";

  api->UpdatePotion(-100);
  EXPECT_EQ(hud->_Text_Gold->text, "150$");
}

TEST_F(HudTest, AGainOverTwoThresholdsJumpsToTheFinalLevelWithOneEvent) {
  // SetUp has already loaded the three-row table; the restart clears the way for booting with a
  // fourth row.
  Restart();
  Boot("level,exp\n1,0\n2,100\n3,300\n4,600\n");
  SetInventory(0, 50, 1);
  CreateScene();
  api->UpdateExp(400);
  EXPECT_EQ(hud->_Text_Level->text, "Lv.3");
  EXPECT_EQ(api->GetPlayerInventory()->level, 3);
  // 400 passes the thresholds 100 and 300 in one step, leaving (400 - 300) / (600 - 300) of the
  // bar.
  EXPECT_FLOAT_EQ(Fill(), 100.0f / 300.0f);
  EXPECT_EQ(log, (Log{"LevelUp(Player,3)"}));
}

TEST_F(HudTest, AStoredLevelThatDisagreesIsCorrectedAtStart) {
  // An experience of 150 lies between 100 and 300, so the stored level 7 has to become 2. The
  // event is still logged for this downward correction; only the chime is left out.
  SetInventory(0, 150, 7);
  CreateScene();
  EXPECT_EQ(api->GetPlayerInventory()->level, 2);
  EXPECT_EQ(hud->current_Level, 2);
  EXPECT_EQ(log, (Log{"LevelUp(Player,2)"}));
  EXPECT_EQ(Played("levelup"), 0) << "a stored level corrected downwards is no level-up to cheer";
}

TEST_F(HudTest, FinishNowWithExactlyThePriceSpendsItAllAndFinishes) {
  // The balance equals the price, the boundary where the purchase must still go through.
  SetInventory(37, 0, 1);
  CreateScene();
  ShowConstruction(37);
  Tap("_btn_CompleteBuild");
  EXPECT_EQ(hud->_Text_Gold->text, "0$") << "shown taken at once";
  EXPECT_EQ(api->GetPlayerInventory()->potion, 37) << "charged with the reward when the house is finished";
  EXPECT_EQ(control->finishNowPrice, 0) << "the scene has no house to fill, so nothing is owed";
  EXPECT_FALSE(mode->_buildOption->activeSelf());
  EXPECT_FALSE(outlineCube->activeSelf()) << "DoBuildComplete hides the outline cube";
  EXPECT_FALSE(hud->isChangeReward);
  EXPECT_EQ(log, (Log{"SpendVirtualCurrency(Build_Now,Gold,37)"}));
}

TEST_F(HudTest, WithoutEnoughGoldTwoPressesInsideThreeQuartersOfASecondPulseTheRewardOnce) {
  // One short of the price of 37, the closest balance that must be refused.
  SetInventory(36, 0, 1);
  CreateScene();
  ShowConstruction(37);
  engine::Transform* reward = hud->_btn_Reward->transform();
  // Taken before the first press, as the pulse changes both colour and scale and must bring them
  // back to exactly these values.
  const glm::vec4 rest = hud->_btn_Reward->GetComponent<engine::Image>()->color;
  std::vector<std::string> played;
  engine->app().playSoundHook = [&](const std::string& name) { played.push_back(name); };
  Tap("_btn_CompleteBuild");
  EXPECT_EQ(played, (std::vector<std::string>{VoxelUISetting::kRefusalSound})) << "heard refused, in the click's place";
  engine->app().playSoundHook = nullptr;
  EXPECT_TRUE(hud->isChangeReward);
  EXPECT_EQ(api->GetPlayerInventory()->potion, 36) << "nothing is taken";
  RunFor(0.45);
  Tap("_btn_CompleteBuild");  // 0.5 s after the first press
  float peak = 1, brightest = 0;
  int frames = 0;
  // The frame limit turns a pulse that never ends into a failure instead of a hang. The peaks are
  // gathered along the way because nothing of them is left at the end.
  while (hud->isChangeReward && frames < 120) {
    Frame();
    ++frames;
    peak = std::max(peak, reward->localScale().x);
    brightest = std::max(brightest, Luminance(hud->_btn_Reward->GetComponent<engine::Image>()->color));
  }
  // The first press's pulse ends 0.75 s after it; a restarted one would run 0.5 s longer.
  EXPECT_LE(frames, 18);
  EXPECT_GT(peak, 1.2f) << "a swell a player notices";
  EXPECT_GT(brightest, Luminance(rest) + 0.2f) << "and a flash";
  EXPECT_FLOAT_EQ(reward->localScale().x, 1.0f);
  EXPECT_EQ(hud->_btn_Reward->GetComponent<engine::Image>()->color, rest);
  EXPECT_TRUE(mode->_buildOption->activeSelf());
  EXPECT_TRUE(log.empty());
  Tap("_btn_CompleteBuild");
  EXPECT_TRUE(hud->isChangeReward) << "a press after the pulse pulses again";
}

// The tap is reported at once; the gold earned only when the ad paid it (a
// tap that found no ad, or an ad closed early, earned nothing).
TEST_F(HudTest, TheTapIsReportedAtOnceAndTheGoldEarnedWhenTheRewardIsPaid) {
  SetInventory(10, 0, 1);
  CreateScene();
  Tap("_btn_Reward");  // ads not initialised: the ad fails at once
  EXPECT_EQ(api->GetPlayerInventory()->potion, 10);
  EXPECT_EQ(log, (Log{"SelectContent(Monetize,Gift_Reward)"})) << "no gold was earned";

  InitAds();
  // With nothing loaded yet this call shows no ad, but it starts the load that the next frame
  // completes.
  ads->Func_Show_Reward({}, {});  // the first rewarded load
  Frame();
  log.clear();
  Tap("_btn_Reward");
  EXPECT_EQ(log, (Log{"SelectContent(Monetize,Gift_Reward)"})) << "the ad's outcome is not known yet";
  EXPECT_EQ(api->GetPlayerInventory()->potion, 10);
  // The reward is paid while the ad is still open; the balance and the event are checked once it
  // has closed, 10 + 300 = 310.
  ASSERT_TRUE(backend->Reward());
  backend->Close();
  Frame();
  EXPECT_EQ(api->GetPlayerInventory()->potion, 310);
  EXPECT_EQ(hud->_Text_Gold->text, "310$");
  EXPECT_EQ(log, (Log{"SelectContent(Monetize,Gift_Reward)", "EarnVirtualCurrency(Gold,300)"}));
}

// The finish-now price is charged when the fill ends; a gift arriving during
// the fill must not show the price as given back.
TEST_F(HudTest, DuringTheFinishNowFillTheGoldLabelShowsTheBalanceLessThePrice) {
  SetInventory(300, 0, 1);
  CreateScene();
  control->finishNowPrice = 48;  // a fill under way
  api->UpdatePotion(300);
  // 300 + 300 is stored and the 48 still owed is taken off for display, giving 552.
  EXPECT_EQ(hud->_Text_Gold->text, "552$");
  // Cleared before the balance changes. Otherwise the label would take the price off twice and
  // show 564 instead of 612.
  control->finishNowPrice = 0;  // the fill paid
  api->UpdatePotion(-48 + 60);
  EXPECT_EQ(hud->_Text_Gold->text, "612$");
}

TEST_F(HudTest, AbandoningDropsOnlyTheHouseUnderConstructionAndResetsTheRest) {
  auto builder = api->GetPlayerBuilder();
  auto finished = std::make_shared<ModelBuilder>();
  auto current = std::make_shared<ModelBuilder>();
  // The house under construction is the last entry; the one before it is finished and must
  // survive.
  builder->modelBuilders = {finished, current};
  builder->posBuilder = {glm::vec3(1, 2, 3), glm::vec3(2, 2, 3)};
  builder->posComplete = {glm::vec3(3, 2, 3)};
  // The fields set from here on differ from their reset values, so a field that was not reset
  // would show up in the checks below.
  builder->rotationModel = 90;
  builder->numberModel = 2;
  builder->modelInFormation->name = "Cabin";
  builder->modelInFormation->price = 300;
  builder->modelInFormation->reward_gold = 200;
  builder->modelInFormation->reward_exp = 100;
  builder->modelInFormation->id = 3;
  api->UpdatePlayerBuilder(builder);
  SetInventory(500, 0, 1);
  CreateScene();
  control->modelBuildInProgress = true;
  ShowConstruction(4);

  // One stray tap costs nothing: the question comes first, and "no" keeps the house.
  const std::string stored = ToJson(*api->GetPlayerBuilder());
  Tap("_btn_Exit");
  RunFor(0.3);
  ASSERT_NE(engine::FindActiveWidget("btn_Yes"), nullptr) << "the abandon question is asked";
  EXPECT_EQ(engine::FindActiveWidget("_txt_Message")->GetComponent<engine::Text>()->text,
            VoxelUISetting::kAbandonQuestion);
  // The whole record is compared with its earlier JSON text, so any change made by answering no
  // would be found.
  Tap("btn_Close");
  RunFor(0.3);
  EXPECT_EQ(engine::FindActiveWidget("btn_Yes"), nullptr);
  EXPECT_EQ(ToJson(*api->GetPlayerBuilder()), stored);
  EXPECT_TRUE(mode->_buildOption->activeSelf());
  EXPECT_TRUE(control->modelBuildInProgress);
  EXPECT_TRUE(log.empty());

  Tap("_btn_Exit");
  RunFor(0.3);
  Tap("btn_Yes");
  RunFor(0.3);
  EXPECT_EQ(engine::FindActiveWidget("btn_Yes"), nullptr) << "the answer closes the question";
  const auto after = api->GetPlayerBuilder();
  ASSERT_EQ(after->modelBuilders.size(), 1u);
  // The same object, not just an equal one: this tells the finished house from the dropped one,
  // since both were created with default values.
  EXPECT_EQ(after->modelBuilders[0], finished);
  EXPECT_TRUE(after->posBuilder.empty());
  EXPECT_TRUE(after->posComplete.empty());
  EXPECT_EQ(after->rotationModel, 0);
  EXPECT_EQ(after->numberModel, -1);
  EXPECT_EQ(ToJson(*after->modelInFormation), R"({"id":0,"name":"not_have","price":0,"reward_gold":0,"reward_exp":0})");
  EXPECT_FALSE(control->modelBuildInProgress) << "HidePreview";
  EXPECT_FALSE(mode->_buildOption->activeSelf());
  EXPECT_FALSE(outlineCube->activeSelf());
  EXPECT_EQ(api->GetPlayerInventory()->potion, 500) << "no refund, no charge";

  // Reloads the player's data from the store, which shows that the removal was saved and not only
  // made in memory.
  Restart();
  EXPECT_EQ(api->GetPlayerBuilder()->modelBuilders.size(), 1u) << "saved";

  // Again with nothing under construction: the finished house keeps its record.
  Boot();
  CreateScene();
  hud->Abandon();
  EXPECT_EQ(api->GetPlayerBuilder()->modelBuilders.size(), 1u);
  // Each event carries the house name from before the reset: Cabin for the confirmed abandon, then
  // not_have, as the first one had already cleared the record.
  EXPECT_EQ(log, (Log{"LevelEnd(Cabin,Exit_Level)", "LevelEnd(not_have,Exit_Level)"}));
}

TEST_F(HudTest, AbandoningWithNoPlacedHouseRemovesNothingAndStillResets) {
  auto builder = api->GetPlayerBuilder();
  builder->modelInFormation->name = "Hut";
  // A cell is pending but modelBuilders is empty, so the removal of the last house must cope with
  // an empty list.
  builder->posBuilder = {glm::vec3(1, 2, 3)};
  api->UpdatePlayerBuilder(builder);
  CreateScene();
  hud->Abandon();
  EXPECT_TRUE(api->GetPlayerBuilder()->modelBuilders.empty());
  EXPECT_TRUE(api->GetPlayerBuilder()->posBuilder.empty());
  EXPECT_EQ(api->GetPlayerBuilder()->numberModel, -1);
  EXPECT_EQ(log, (Log{"LevelEnd(Hut,Exit_Level)"}));
}

TEST_F(HudTest, ShopOpensWithAFadeAndTheCompletePanelClosesAfterTheInterstitial) {
  CreateScene();
  Tap("btn_HouseShop");
  EXPECT_EQ(shopRaises, 1);
  EXPECT_TRUE(shop->gameObject()->activeSelf());
  EXPECT_FALSE(defaultShow->activeSelf());
  auto* group = shop->GetComponent<engine::CanvasGroup>();
  // Read straight after the tap, while the fade is still running; 0.3 s later it has reached full
  // opacity.
  EXPECT_LT(group->alpha(), 1.0f);
  RunFor(0.3);
  EXPECT_FLOAT_EQ(group->alpha(), 1.0f);
  EXPECT_EQ(log, (Log{"SelectContent(HUD,Shop_House)"}));
  // Ads are not initialised yet, so the shop closes in the same step, with no interstitial to wait
  // for.
  Tap("btnExit");
  EXPECT_EQ(shopRaises, 2);
  EXPECT_TRUE(defaultShow->activeSelf());
  EXPECT_EQ(Played("click"), 2) << "each button tap clicks";

  InitAds();
  EXPECT_EQ(Played("complete"), 0);
  hud->ShowBuildComplete(glm::vec3(4, 5, 6));
  EXPECT_EQ(Played("complete"), 1);
  EXPECT_EQ(completeRaises, 1);
  EXPECT_TRUE(hud->buildCompletePanel_->activeSelf());
  EXPECT_TRUE(hud->cameraEffect->activeSelf());
  EXPECT_EQ(hud->cameraEffect->transform()->position(), glm::vec3(4, 5, 6));
  Tap("btn_TapToContinue");
  // The handler is called directly because the ad is up. If this tap counted too, completeRaises
  // would end above 2.
  hud->OnClick_TapToContinue();  // a second tap while the ad is up
  ASSERT_EQ(backend->OnScreen(), engine::ads::AdFormat::Interstitial);
  EXPECT_TRUE(hud->buildCompletePanel_->activeSelf()) << "closed only when the ad has";
  backend->Close();
  Frames(2);
  EXPECT_FALSE(hud->buildCompletePanel_->activeSelf());
  EXPECT_FALSE(hud->cameraEffect->activeSelf());
  // One raise for opening the panel and one for closing it.
  EXPECT_EQ(completeRaises, 2);
}

// The panel opens as the house pays (its record still holding the rewards),
// then the experience arrives: the panel shows what was earned, and the new
// level only when there is one.
TEST_F(HudTest, TheCompletePanelShowsTheRewardsAndANewLevelOnlyWhenTheLevelChanged) {
  // The first case ends at 30 experience, still level 1. The second goes from 90 to 140 and
  // crosses the threshold at 100. The third goes from 150 to 550, beyond the last threshold, where
  // level 2 remains.
  struct Case {
    int startExperience, rewardGold, rewardExp;
    const char* rewardLine;
    const char* levelLine;  // nullptr: not shown
  } cases[] = {
      // One HUD plays them in turn, so the level only rises, as in a game.
      {0, 60, 30, "+60$    +30 exp", nullptr},
      {90, 120, 50, "+120$    +50 exp", "Level 2!"},
      {150, 200, 400, "+200$    +400 exp", nullptr},  // past the last threshold: the level stays
  };
  CreateScene();
  for (const Case& c : cases) {
    // The starting level is derived from the same table, so preparing a case never stores a level
    // that disagrees with its experience.
    SetInventory(0, c.startExperience, DeriveLevel(Levels(screenstest::kLevels0_100_300), c.startExperience).level);
    Frame();
    auto builder = api->GetPlayerBuilder();
    if (!builder->modelInFormation) builder->modelInFormation = std::make_shared<ModelInformation>();
    builder->modelInFormation->reward_gold = c.rewardGold;
    builder->modelInFormation->reward_exp = c.rewardExp;
    api->UpdatePlayerBuilder(builder);

    // Opened before the experience is added, so the panel must also pick up a level that changes
    // while it is already showing.
    hud->ShowBuildComplete(glm::vec3(0));
    api->UpdateExp(c.startExperience + c.rewardExp);
    api->UpdatePotion(c.rewardGold);
    Frame();
    EXPECT_EQ(hud->_txt_Complete_Reward->text, c.rewardLine);
    EXPECT_EQ(hud->_txt_Complete_Level->gameObject()->activeInHierarchy(), c.levelLine != nullptr) << c.rewardLine;
    if (c.levelLine) {
      EXPECT_EQ(hud->_txt_Complete_Level->text, c.levelLine);
    }
    // Hidden directly, without the continue button, so the next case starts with a closed panel.
    hud->buildCompletePanel_->SetActive(false);
  }
}

// "Free 300$" says whether an ad is ready, and a tap with none says so for a
// moment instead of doing nothing visible.
TEST_F(HudTest, TheRewardButtonSaysWhenNoAdIsReadyAndATapWithoutOneIsAnswered) {
  CreateScene();
  Frame();
  // Reads the label anew at each call, since its text changes with the ad state and with time.
  const auto status = [&] { return hud->_txt_RewardStatus->text; };
  EXPECT_EQ(CaptionOf(hud->_btn_Reward), "Free 300$");
  EXPECT_EQ(status(), VoxelUISetting::kRewardNotReady) << "ads not started";
  Tap("_btn_Reward");
  EXPECT_EQ(status(), VoxelUISetting::kRewardTapFailed);
  RunFor(VoxelUISetting::kNoAdNoticeSeconds + 0.1);
  EXPECT_EQ(status(), VoxelUISetting::kRewardNotReady) << "the notice is short";

  InitAds();
  EXPECT_EQ(status(), VoxelUISetting::kRewardNotReady) << "no rewarded ad asked for yet";
  Tap("_btn_Reward");  // fails, and asks for one
  EXPECT_EQ(status(), VoxelUISetting::kRewardTapFailed);
  // This wait does two things: the notice runs out, and the ad requested by the failed tap
  // finishes loading, so the label goes straight to ready.
  RunFor(VoxelUISetting::kNoAdNoticeSeconds + 0.1);
  EXPECT_EQ(status(), VoxelUISetting::kRewardReady);
  Tap("_btn_Reward");
  EXPECT_EQ(backend->OnScreen(), engine::ads::AdFormat::Rewarded);
  EXPECT_EQ(status(), VoxelUISetting::kRewardNotReady) << "the ad on screen is no longer ready";
}

// A tap that found no pending cell flashes a ring centred where the finger
// was, gone within half a second; a second miss starts it again.
TEST_F(HudTest, ATapThatFoundNoCellIsShownUnderTheFingerForAMoment) {
  CreateScene();
  auto* input = engine->CreateGameObject("Input")->AddComponent<voxel::InputController>();
  Frame();
  engine::Image* cue = hud->_image_TapMiss;
  EXPECT_FALSE(cue->gameObject()->activeInHierarchy());
  // Two distant points, so a cue that stayed where it first appeared would fail in the second
  // round. By then the first flash is over, which also tests starting it again.
  for (glm::vec2 at : {glm::vec2(300, 200), glm::vec2(1100, 650)}) {
    input->screenPos = glm::vec3(at, 0);
    hud->ShowTapFoundNoCell();
    Frame();
    ASSERT_TRUE(cue->gameObject()->activeInHierarchy()) << at.x;
    const glm::vec2 centre = cue->GetComponent<engine::RectTransform>()->ScreenRect().center();
    EXPECT_NEAR(centre.x, at.x, 0.5f);
    EXPECT_NEAR(centre.y, at.y, 0.5f);
    EXPECT_GT(cue->color.a, 0.5f);
    // Half of the cue's time: it must have faded below 0.6 by now, and after the second quarter of
    // a second it must be hidden.
    RunFor(0.25);
    EXPECT_LT(cue->color.a, 0.6f) << "it fades";
    RunFor(0.25);
    EXPECT_FALSE(cue->gameObject()->activeInHierarchy()) << "and is gone";
  }
}

}  // namespace
