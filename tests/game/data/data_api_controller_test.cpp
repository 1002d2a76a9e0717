/*
 * Checks the calls through which the game changes its player data: what they store, what they
 * announce on a data path and how often they save. The fixture starts from a newly created
 * document, listens on the builder path and adds a build-mode controller that writes down what it
 * is told to show. Results are read back through the same interface, from the stored text, or
 * after a restart. The builder tests follow a point from the list still to build to the list of
 * completed ones.
 */
#include "game/data/data_api_controller.h"

#include <gtest/gtest.h>

#include <sstream>

#include "game/data/build_progress.h"
#include "game/data/data_fixture.h"
#include "support/engine_fixture.h"

namespace {

using datatest::DataFixture;
using datatest::Recorder;
using tombeck::DataPath;
using tombeck::DataTrigger;

// Stands in for the build-mode controller, named like it since the missing
// one's log line carries the class name: records the display calls in order.
class VoxelBuildMode : public Varnholt::Base::DesignPattern::SceneSingleton<VoxelBuildMode>,
                       public tombeck::BuildProgress {
 public:
  VoxelBuildMode() { ServedBy<VoxelBuildMode>(); }
  using SceneSingleton<VoxelBuildMode>::Instance;
  std::vector<std::string> calls;
  // Whole coordinates print without a decimal part, so 1.0 gives the 1 in "outline 1,0,0 show";
  // isComplete true means hide.
  void OnCompletePosition(glm::vec3 p, bool isComplete) override {
    std::ostringstream s;
    s << "outline " << p.x << "," << p.y << "," << p.z << (isComplete ? " hide" : " show");
    calls.push_back(s.str());
  }
  // The total comes first in the call but last in the text: (3, 1) is written as progress 1/3.
  void SetupBuildOption(int numberTotal, int numberBuiled) override {
    calls.push_back("progress " + std::to_string(numberBuiled) + "/" + std::to_string(numberTotal));
  }
  void HideBuildOption() override { calls.push_back("hide panel"); }
};

class DataAPIControllerTest : public DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Create();
    build = engine->CreateGameObject("BuildMode")->AddComponent<VoxelBuildMode>();
    DataTrigger::RegisterValueChange(DataPath::PlayerBuilder, builder_listener.Delegate());
  }
  // Sets the points still to build, then drops the announcements and saves so far, so a test
  // counts only its own call. The display calls in build->calls are not dropped.
  void Points(std::vector<glm::vec3> points) {
    api->SaveListBuilder(std::move(points));
    log.clear();
    saves = 0;
  }

  VoxelBuildMode* build = nullptr;
  std::vector<std::string> log;
  Recorder builder_listener{"playerBuilder", &log};
};

// The balance saturates at both ends. It used to wrap past 32 bits into a
// negative balance, floored to 0: a rich player lost every coin.
TEST_F(DataAPIControllerTest, UpdatePotionAddsAndSaturatesAtZeroAndTheTop) {
  // 2147483648 does not fit an int, so the lowest value is written as a subtraction.
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    int balance, change, stored;
  };
  // For example, 2147483642 + 2147483647 is 4294967289, past the top, and is stored as 2147483647;
  // 5 + kMin is below zero and is stored as 0.
  const Case cases[] = {{200, -500, 0},  {200, 300, 500},        {200, -200, 0}, {0, 0, 0},
                        {kMax, 1, kMax}, {kMax - 5, kMax, kMax}, {0, kMin, 0},   {5, kMin, 0}};
  for (const auto& c : cases) {
    // The starting balance is stored before the listener is added and the count reset, so only
    // UpdatePotion is measured. It announces and saves once even when the balance stays the same,
    // as with 0 + 0.
    store->UpdateData(DataPath::POTION, c.balance);
    Recorder potion{"potion", &log};
    DataTrigger::RegisterValueChange(DataPath::POTION, potion.Delegate());
    saves = 0;
    api->UpdatePotion(c.change);
    EXPECT_EQ(api->GetPotion(), c.stored) << c.balance << " + " << c.change;
    ASSERT_EQ(potion.values.size(), 1u);
    EXPECT_EQ(*potion.values[0].Get<int>(), c.stored);
    EXPECT_EQ(saves, 1);
    // The delegate holds the address of this round's recorder, which is gone at the end of the
    // round.
    DataTrigger::UnRegisterValueChange(DataPath::POTION, potion.Delegate());
  }
}

// Whatever the data API is asked to store, the loader reads the document
// back: it used to store a negative experience, and the next start kept the
// document aside as unreadable and began a new game beside the world's blocks.
TEST_F(DataAPIControllerTest, EveryDocumentTheDataApiWritesLoadsBack) {
  constexpr int kMax = 2147483647, kMin = -2147483647 - 1;
  struct Case {
    const char* what;
    int gold, experience, level;  // what the game asks for
    int storedGold, storedExperience, storedLevel;
  };
  const Case cases[] = {
      {"ordinary", 250, 30, 2, 250, 30, 2},
      {"negative experience and level", 0, -30, -1, 0, 0, 0},
      {"the lowest ints", kMin, kMin, kMin, 0, 0, 0},
      {"the highest ints", kMax, kMax, kMax, kMax, kMax, kMax},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // UpdatePotion adds, so the balance is first taken down to 0; as it is not negative, its
    // negation fits an int. UpdateLevel replaces: -1 after level 2 gives 0, not 1.
    api->UpdatePotion(-api->GetPotion());
    api->UpdatePotion(c.gold);
    api->UpdateExp(c.experience);
    api->UpdateLevel(c.level);
    // From here store and api belong to a new engine on the same data folder, so the values below
    // come from what was saved. The build pointer still belongs to the old engine and must not be
    // used.
    Start();
    ASSERT_TRUE(store->LoadData()) << Stored();
    EXPECT_EQ(api->GetPotion(), c.storedGold);
    EXPECT_EQ(api->GetPlayerInventory()->experience, c.storedExperience);
    EXPECT_EQ(api->GetPlayerInventory()->level, c.storedLevel);
    EXPECT_FALSE(engine::PlayerPrefs::HasKey("DataPlayer.unreadable")) << "nothing kept aside";
  }
}

TEST_F(DataAPIControllerTest, WritesGoToTheirPaths) {
  api->UpdateExp(40);
  api->UpdateLevel(3);
  EXPECT_EQ(api->GetPlayerInventory()->experience, 40);
  EXPECT_EQ(api->GetPlayerInventory()->level, 3);
  EXPECT_FALSE(api->IsRemoveAds());
  auto info = api->GetPlayerInfo();
  info->removeads = true;
  api->UpdateInfo(info);
  EXPECT_TRUE(api->IsRemoveAds());
  EXPECT_NE(Stored().find(R"("removeads":true)"), std::string::npos);

  auto remote = std::make_shared<tombeck::AppInfor>();
  remote->version_code = "7";
  api->UpdateAppInfor(remote);
  EXPECT_EQ(api->GetAppInfo(), remote);

  api->SaveDataModel({1, 2, 3}, {4, 5, 6}, 2.5f, 1.5f);
  const auto& placed = api->GetPlayerBuilder()->modelBuilders.at(0);
  EXPECT_EQ(placed->centerPos, glm::vec3(1, 2, 3)) << "the first vector is the centre";
  EXPECT_EQ(placed->modelPreviewPos, glm::vec3(4, 5, 6));
  EXPECT_EQ(placed->xAxis, 2.5f);
  EXPECT_EQ(log, (std::vector<std::string>{"playerBuilder:PlayerBuilder"}));
}

TEST_F(DataAPIControllerTest, UpdatePlayerBuilderCopiesFourFieldsIntoTheLiveRecord) {
  auto live = api->GetPlayerBuilder();
  auto separate = std::make_shared<tombeck::PlayerBuilder>();
  separate->posBuilder = {{1, 0, 0}, {2, 0, 0}};
  separate->posComplete = {{3, 0, 0}};
  separate->numberModel = 4;
  separate->rotationModel = 90;
  separate->modelInFormation = std::make_shared<tombeck::ModelInformation>();
  separate->modelInFormation->name = "Manor";
  separate->modelBuilders.push_back(std::make_shared<tombeck::ModelBuilder>());

  // Only the two point lists, numberModel and rotationModel are taken over; the name Manor and the
  // added model must not arrive. Listeners get the live record, not the one passed in.
  api->UpdatePlayerBuilder(separate);

  EXPECT_EQ(api->GetPlayerBuilder(), live) << "the live record stays in the document";
  EXPECT_EQ(live->posBuilder, separate->posBuilder);
  EXPECT_EQ(live->posComplete, separate->posComplete);
  EXPECT_EQ(live->numberModel, 4);
  EXPECT_EQ(live->rotationModel, 90);
  EXPECT_EQ(live->modelInFormation->name, "not_have");
  EXPECT_TRUE(live->modelBuilders.empty());
  EXPECT_EQ(builder_listener.values.at(0).AsRecord<tombeck::PlayerBuilder>(), live);
}

TEST_F(DataAPIControllerTest, RemovePointBuilderOnOneOfSeveralPointsShowsProgressAndMovesTheOutline) {
  Points({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}});
  // One point done and two left make a total of 3, hence 1/3. The outline moves to the first point
  // left in the list, and false means there is more to build.
  EXPECT_FALSE(api->RemovePointBuilder({2, 0, 0}));
  auto b = api->GetPlayerBuilder();
  EXPECT_EQ(b->posBuilder, (tombeck::Vec3List{{1, 0, 0}, {3, 0, 0}}));
  EXPECT_EQ(b->posComplete, (tombeck::Vec3List{{2, 0, 0}}));
  EXPECT_EQ(build->calls, (std::vector<std::string>{"progress 1/3", "outline 1,0,0 show"}));
  EXPECT_EQ(log, (std::vector<std::string>{"playerBuilder:PlayerBuilder"})) << "written after the display calls";
  EXPECT_EQ(saves, 1);
}

TEST_F(DataAPIControllerTest, RemovePointBuilderOnTheLastPointClearsBothListsAndHidesTheDisplay) {
  Points({{5, 1, 5}});
  // Written straight into the live record, which neither saves nor announces, so the one save
  // counted below is the removal's.
  api->GetPlayerBuilder()->posComplete = {{4, 1, 5}, {6, 1, 5}};
  EXPECT_TRUE(api->RemovePointBuilder({5, 1, 5}));
  auto b = api->GetPlayerBuilder();
  EXPECT_TRUE(b->posBuilder.empty());
  EXPECT_TRUE(b->posComplete.empty());
  EXPECT_EQ(build->calls, (std::vector<std::string>{"outline 0,0,0 hide", "hide panel"}));
  EXPECT_EQ(saves, 1);
  EXPECT_NE(Stored().find(R"("posBuilder":[],"posComplete":[])"), std::string::npos);
}

TEST_F(DataAPIControllerTest, RemovePointBuilderWithNothingNearChangesNothing) {
  Points({});
  EXPECT_FALSE(api->RemovePointBuilder({0, 0, 0})) << "empty list";
  Points({{1, 0, 0}});
  EXPECT_FALSE(api->RemovePointBuilder({1.5f, 0, 0})) << "0.5 away is not near";
  EXPECT_EQ(api->GetPlayerBuilder()->posBuilder.size(), 1u);
  EXPECT_TRUE(build->calls.empty());
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(saves, 0);
}

// The data API drives the controller every other caller reaches, the one the
// accessor found and keeps until it is destroyed, not one a search of its own
// would find (it used to skip the kept one once it was deactivated).
TEST_F(DataAPIControllerTest, RemovePointBuilderDrivesTheControllerTheAccessorHolds) {
  Points({{1, 0, 0}, {2, 0, 0}});
  // Asked for before the second controller exists, so the accessor settles on build; deactivating
  // it afterwards must not make the call switch to other.
  ASSERT_EQ(VoxelBuildMode::Instance(), build);
  auto* other = engine->CreateGameObject("OtherBuildMode")->AddComponent<VoxelBuildMode>();
  build->gameObject()->SetActive(false);
  EXPECT_FALSE(api->RemovePointBuilder({2, 0, 0}));
  EXPECT_EQ(build->calls, (std::vector<std::string>{"progress 1/2", "outline 1,0,0 show"}));
  EXPECT_TRUE(other->calls.empty());
}

TEST_F(DataAPIControllerTest, RemovePointBuilderWithoutABuildModeControllerFailsBeforeChangingTheRecord) {
  Points({{1, 0, 0}, {2, 0, 0}});
  engine->Destroy(build->gameObject());
  Tick();
  // The controller is looked up before the lists are touched. Otherwise the point would already
  // have moved to posComplete when the error came, with nothing shown for it.
  EXPECT_THROW(api->RemovePointBuilder({1, 0, 0}), tombeck::DataError);
  EXPECT_EQ(api->GetPlayerBuilder()->posBuilder.size(), 2u);
  EXPECT_TRUE(api->GetPlayerBuilder()->posComplete.empty());
  EXPECT_TRUE(engine::Debug::Contains("VoxelBuildMode == null."));
}

}  // namespace
