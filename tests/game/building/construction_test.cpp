// Progressive construction: the pending list, taps into pending cells,
// completion and its rewards, un-building, finish now, resuming.
#include <gtest/gtest.h>

#include <algorithm>

#include <nlohmann/json.hpp>

#include "build_fixture.h"
#include "engine/player_prefs.h"
#include "game/building/model_cells.h"

namespace {

using buildtest::BuildFixture;

// 48 cells (4 x 3 x 4), 6 of them marked empty.
const char* kFortyEight =
    "name FortyEight\nsize 4 3 4\nkey B Brick\nkey . empty\n"
    "layer 0\nBBBB\nBBBB\nBBBB\nBBBB\n"
    "layer 1\nB..B\nBBBB\nBBBB\nB..B\n"
    "layer 2\nBB.B\nBBBB\nBBB.\nBBBB\n";
const char* kThreeByTwo = "name ThreeByTwo\nsize 3 2 2\nkey B Brick\nlayer 0\nBBB\nBBB\nlayer 1\nBBB\nBBB\n";
const char* kFive = "name Five\nsize 5 1 1\nkey B Brick\nlayer 0\nBBBBB\n";
const char* kTwentySix = "name TwentySix\nsize 13 1 2\nkey B Brick\nlayer 0\nBBBBBBBBBBBBB\nBBBBBBBBBBBBB\n";

class ConstructionTest : public BuildFixture {
 protected:
  // Chooses, previews and confirms model `index` on the ground block at
  // `anchor` (the house starts one cell up), then lets the reservation run.
  void Confirm(int index, glm::vec3 anchor, int rotation = 0) {
    if (!player->HasValidSelection()) Hold("Brick");  // the shop's calls need a selected item too
    mode->NumberModelNowBuild = index;
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = anchor;
    control->crosshairHitInfo.normal = {0, 1, 0};
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), index);
    control->modelBuildRotation = rotation;
    control->ModelBuildPreviewUpdate();
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), index);
    ASSERT_TRUE(control->IsBuildProgress());
    TickSeconds(0.6);
    ASSERT_FALSE(Builder()->posBuilder.empty());
  }
  // A tap whose screen position lies on `cell`, with the crosshair on the
  // ground in front of the player.
  void TapAt(glm::vec3 cell) {
    input->screenPos = camera->WorldToScreenPoint(cell);
    input->screenPos.z = 0;
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = {0, 4, -4};
    control->crosshairHitInfo.normal = {0, 1, 0};
    control->crosshairHitInfo.type = world->GetVoxelDefinition("Grass");
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), -1);
  }
  std::string TypeAt(glm::vec3 p) {
    const auto v = At(p);
    const voxel::VoxelDefinition* t = v ? world->TypeOf(*v) : nullptr;
    return t ? t->name : "";
  }
};

TEST_F(ConstructionTest, EveryCellIsPendingEmptyOnesIncluded) {
  const int index = AddModel(kFortyEight);
  Start();
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  EXPECT_EQ(Builder()->posBuilder.size(), 48u);
  EXPECT_EQ(mode->_txt_NumberVoxel->text, "0/48");
  EXPECT_EQ(hud->numberPosionBuildComplete, 72);
  EXPECT_TRUE(mode->_buildOption->activeSelf());
}

TEST_F(ConstructionTest, FirstPendingCellIsMarkedByTheOutlineCube) {
  const int index = AddModel(kThreeByTwo);
  Start();
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {10, 5, 20}));  // placement position (10, 6, 20)
  EXPECT_EQ(Builder()->posBuilder.front(), glm::vec3(9, 6, 19));
  ASSERT_TRUE(mode->_OutlineCube->activeSelf());
  EXPECT_EQ(mode->_OutlineCube->transform()->position(), glm::vec3(9, 6, 19));
}

TEST_F(ConstructionTest, TapsFillPendingCellsAndTheLastOnePaysOnce) {
  const int index = AddModel(kFive);
  Start();
  ChooseHouse("Hut", 60, 30);
  api->UpdatePotion(10);
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  for (std::size_t i = 0; i + 1 < cells.size(); ++i) {
    TapAt(cells[i]);
    EXPECT_EQ(TypeAt(cells[i]), "Dirt");
    EXPECT_EQ(Builder()->posComplete.size(), i + 1);
    EXPECT_EQ(mode->_OutlineCube->transform()->position(), cells[i + 1]);
  }
  EXPECT_EQ(api->GetPotion(), 10);
  TapAt(cells.back());
  EXPECT_TRUE(engine::Debug::Contains("Ahihi Build"));

  const auto b = Builder();
  EXPECT_EQ(api->GetPotion(), 70);
  EXPECT_EQ(api->GetPlayerInventory()->experience, 30);
  EXPECT_EQ(b->numberModel, -1);
  EXPECT_EQ(b->rotationModel, 0);
  EXPECT_TRUE(b->posBuilder.empty());
  EXPECT_TRUE(b->posComplete.empty());
  EXPECT_EQ(b->modelInFormation->name, "not_have");
  EXPECT_EQ(b->modelInFormation->reward_gold, 0);
  EXPECT_FALSE(control->IsBuildProgress());
  EXPECT_FALSE(control->modelBuildPreviewGO->activeSelf());
  EXPECT_FALSE(mode->_OutlineCube->activeSelf());
  EXPECT_FALSE(mode->_buildOption->activeSelf());
  ASSERT_EQ(hud->shownAt.size(), 1u);
  EXPECT_EQ(hud->shownAt[0], control->modelBuildPreviewGO->transform()->position());
  EXPECT_EQ(events, (std::vector<std::string>{"LevelStart Hut", "LevelEnd Hut Finish", "EarnVirtualCurrency Gold 60"}));
  EXPECT_EQ(player->GetSelectedItem()->quantity, 5) << "each tap used one block";
  EXPECT_EQ(hud->tapsFoundNoCell, 0) << "no tap on a pending cell is shown as a miss";

  // Nothing is paid twice: a further tap is an ordinary placement.
  TapAt(cells.front() + glm::vec3(0, 1, 0));
  EXPECT_EQ(api->GetPotion(), 70);
  EXPECT_EQ(hud->shownAt.size(), 1u);
}

TEST_F(ConstructionTest, TapOutsideTheConeUsesTheBlockAndPlacesNothing) {
  const int index = AddModel(kFive);
  Start();
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  TapAt({0, 30, 4});  // high above the house: no pending cell within 10 degrees
  EXPECT_TRUE(Builder()->posComplete.empty());
  EXPECT_EQ(hud->tapsFoundNoCell, 1) << "the miss is shown";
  EXPECT_FALSE(Solid({0, 5, -4})) << "a targeting tap never places at the crosshair";
  EXPECT_EQ(player->GetSelectedItem()->quantity, 9);
}

TEST_F(ConstructionTest, FarFromTheHouseATapIsAnOrdinaryPlacement) {
  const int index = AddModel(kFive);
  Start();
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  control->Teleport({0, 4.5f, 120});
  Tick();
  const auto pending = Builder()->posBuilder;
  TapAt(pending.front());
  EXPECT_EQ(Builder()->posBuilder, pending);
  EXPECT_EQ(hud->tapsFoundNoCell, 0) << "out of reach a tap is no miss";
  EXPECT_EQ(TypeAt({0, 5, -4}), "Dirt") << "placed on the block under the crosshair";
}

TEST_F(ConstructionTest, StrikingABuiltCellMakesItPendingOnce) {
  const int index = AddModel(kFive);
  Start();
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  TapAt(cells[0]);
  TapAt(cells[1]);
  ASSERT_EQ(Builder()->posBuilder.size(), 3u);
  ASSERT_EQ(hud->numberPosionBuildComplete, 4);

  voxel::VoxelHitInfo hit;
  hit.voxelCenter = cells[1];
  control->OnVoxelHit(hit);
  EXPECT_EQ(Builder()->posBuilder.size(), 4u);
  EXPECT_EQ(Builder()->posBuilder.back(), cells[1]);
  EXPECT_EQ(Builder()->posComplete, std::vector<glm::vec3>{cells[0]});
  EXPECT_EQ(hud->numberPosionBuildComplete, 6);
  EXPECT_EQ(mode->_txt_NumberVoxel->text, "1/5");
  EXPECT_NE(engine::PlayerPrefs::GetString("DataPlayer").find("\"posComplete\":[{\"x\":"), std::string::npos);
  const std::string saved = engine::PlayerPrefs::GetString("DataPlayer");

  control->OnVoxelHit(hit);      // no longer built
  hit.voxelCenter = {0, 4, -4};  // terrain
  control->OnVoxelHit(hit);
  EXPECT_EQ(Builder()->posBuilder.size(), 4u);
  EXPECT_EQ(engine::PlayerPrefs::GetString("DataPlayer"), saved);
  EXPECT_EQ(mode->_OutlineCube->transform()->position(), cells[2]) << "the cube stays on the first pending cell";
}

// What the renderer is given at a cell: the world's chunk faces of the cell
// and any mesh renderer (a pop-in copy, a damage indicator) on it.
bool IsDrawn(engine::Engine& engine, voxel::VoxelWorld& world, glm::vec3 cell) {
  bool drawn = false;
  world.map().ForEach([&](voxel::Chunk& chunk) {
    if (!chunk.mesh) return;
    const glm::vec3 origin = chunk.origin();
    for (const voxel::SubMesh* sub : {&chunk.mesh->opaque, &chunk.mesh->transparent, &chunk.mesh->cutout}) {
      const std::vector<voxel::MeshVertex> vertices = voxel::Vertices(*sub);
      for (std::size_t q = 0; q < sub->quadCount(); ++q) {
        const voxel::MeshVertex* v = &vertices[q * 4];
        const glm::vec3 n(v[0].nx, v[0].ny, v[0].nz);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (int i = 0; i < 4; ++i) {
          lo = glm::min(lo, origin + glm::vec3(v[i].x, v[i].y, v[i].z));
          hi = glm::max(hi, origin + glm::vec3(v[i].x, v[i].y, v[i].z));
        }
        // The face on the cell's side its normal points out of, covering the cell.
        const glm::vec3 face = cell + n * 0.5f;
        bool covers = true;
        for (int a = 0; a < 3; ++a) covers &= face[a] >= lo[a] - 1e-3f && face[a] <= hi[a] + 1e-3f;
        drawn |= covers;
      }
    }
  });
  for (voxel::VoxelMeshRenderer* r : engine.FindObjectsOfType<voxel::VoxelMeshRenderer>())
    drawn |= r->rendererEnabled && r->mesh && glm::distance(r->transform()->position(), cell) < 0.75f;
  return drawn;
}

// A long press on a built cell used to fill the ring and play the hit, but
// strike nothing until the player walked within 8 units, while a tap builds
// from up to 100; and the cell it un-built stayed standing (worn a little,
// whole again two seconds later) while the panel counted it unbuilt.
TEST_F(ConstructionTest, AHitOnABuiltCellReachesAsFarAsATapAndLeavesTheCellEmpty) {
  const int index = AddModel(kFive);
  Start([](voxel::WorldSettings& s) {
    s.generateAroundAnchor = true;  // meshed as the game meshes it
    s.viewDistance = 4;
    s.viewDistanceVertical = 1;
  });
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  for (int i = 0; i < 3; ++i) TapAt(cells[static_cast<std::size_t>(i)]);
  ASSERT_EQ(Builder()->posComplete.size(), 3u);
  TickSeconds(0.5);
  ASSERT_TRUE(IsDrawn(*engine_, *world, cells[1]));

  control->Teleport({0, 4.5f, -36});  // 40 units from the house
  TickSeconds(0.5);
  auto hitAt = [&](glm::vec3 target) {
    control->LookAt(target);
    Tick();
    input->pressNext.push_back(voxel::InputButton::Fire);
    Tick();
    TickSeconds(0.3);
  };
  // Beyond hitRange other blocks are out of reach, as they always were.
  const glm::vec3 ground{0, 4, -20};
  hitAt(ground);
  voxel::Chunk* chunk = nullptr;
  int voxelIndex = -1;
  ASSERT_TRUE(world->GetVoxelIndex(ground, chunk, voxelIndex, false));
  EXPECT_EQ(world->GetVoxelPlaceholder(chunk, voxelIndex, false), nullptr) << "the ground 16 units off was struck";
  EXPECT_EQ(Builder()->posComplete.size(), 3u);

  hitAt(cells[1]);
  EXPECT_EQ(Builder()->posComplete, (std::vector<glm::vec3>{cells[0], cells[2]}));
  EXPECT_EQ(Builder()->posBuilder.back(), cells[1]);
  EXPECT_FALSE(Solid(cells[1])) << "the world holds what the document says";
  TickSeconds(3);  // past the time a worn block heals
  EXPECT_FALSE(Solid(cells[1]));
  EXPECT_FALSE(IsDrawn(*engine_, *world, cells[1]));
  EXPECT_TRUE(IsDrawn(*engine_, *world, cells[0]));
}

TEST_F(ConstructionTest, FinishNowLaysTheHousesOwnBlocksOverTwoSecondsThenPays) {
  const int index = AddModel(kTwentySix);
  Start();
  ChooseHouse("Cabin", 200, 100);
  api->UpdatePotion(100);
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  TapAt(cells[6]);
  ASSERT_EQ(Builder()->posBuilder.size(), 25u);
  ASSERT_EQ(hud->numberPosionBuildComplete, 37);
  EXPECT_EQ(TypeAt(cells[6]), "Dirt");

  // The HUD's finish-now button: charge, then finish.
  api->UpdatePotion(-hud->numberPosionBuildComplete);
  control->DoBuildComplete();
  EXPECT_EQ(api->GetPotion(), 63);
  EXPECT_FALSE(mode->_OutlineCube->activeSelf());
  TickSeconds(1.0);
  EXPECT_EQ(Builder()->numberModel, index) << "no reward before the fill ends";
  TickSeconds(1.1);
  for (const auto& c : cells) EXPECT_EQ(TypeAt(c), "Brick");
  EXPECT_EQ(api->GetPotion(), 263);
  EXPECT_EQ(api->GetPlayerInventory()->experience, 100);
  EXPECT_EQ(Builder()->numberModel, -1);
  EXPECT_TRUE(Builder()->posBuilder.empty());
  EXPECT_EQ(Builder()->modelInFormation->name, "not_have");
  EXPECT_FALSE(control->IsBuildProgress());
  EXPECT_EQ(hud->shownAt.size(), 1u);
  EXPECT_EQ(events.back(), "EarnVirtualCurrency Gold 200");
}

// Found by the kill storm: the finish-now price used to be saved at the press,
// 2 s before the house; a game killed during the fill restarted with the gold
// gone and the house still pending. The price now goes with the reward.
TEST_F(ConstructionTest, FinishNowChargesItsPriceWithTheRewardSoAKillDuringTheFillCostsNothing) {
  const int index = AddModel(kTwentySix);
  Start();
  ChooseHouse("Cabin", 200, 100);
  api->UpdatePotion(100);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  auto storedGold = [] {
    return nlohmann::json::parse(engine::PlayerPrefs::GetString("DataPlayer"))["inventory"]["potion"].get<int>();
  };
  control->finishNowPrice = 39;  // as the HUD's button sets it
  control->DoBuildComplete();
  TickSeconds(1.0);
  EXPECT_EQ(storedGold(), 100) << "what a kill now would leave: the gold, with the house still pending";
  EXPECT_FALSE(Builder()->posBuilder.empty());
  TickSeconds(1.1);
  EXPECT_EQ(storedGold(), 100 - 39 + 200);
  EXPECT_EQ(control->finishNowPrice, 0);
  EXPECT_TRUE(Builder()->posBuilder.empty());
}

// A quit or a trip to the background saves the world; a fill still under
// way used to be saved half-laid, with the document still listing its cells
// as pending. The fill now ends first, and pays, in that save.
TEST_F(ConstructionTest, QuitOrPauseDuringTheFillFinishesTheHouseInTheSave) {
  const int index = AddModel(kTwentySix);
  for (const bool quit : {true, false}) {
    SCOPED_TRACE(quit ? "quit" : "pause");
    Start();
    ChooseHouse("Cabin", 200, 100);
    api->UpdatePotion(100 - api->GetPotion());
    ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4 + (quit ? 0 : 8)}));
    const auto cells = Builder()->posBuilder;
    control->finishNowPrice = 39;
    control->DoBuildComplete();
    TickSeconds(0.7);
    ASSERT_NE(TypeAt(cells.back()), "Brick") << "the fill is under way";
    if (quit)
      engine_->SendApplicationQuit();
    else
      engine_->SendApplicationPause(true);
    const auto stored = nlohmann::json::parse(engine::PlayerPrefs::GetString("DataPlayer"));
    EXPECT_EQ(stored["inventory"]["potion"], 100 - 39 + 200);
    EXPECT_TRUE(stored["playerBuilder"]["posBuilder"].empty());
    Restart();
    for (const auto& c : cells) EXPECT_EQ(TypeAt(c), "Brick");
    EXPECT_FALSE(control->IsBuildProgress());
    Stop();
  }
}

TEST_F(ConstructionTest, QuitDuringTheReservationSavesTheConstructionBegun) {
  const int index = AddModel(kTwentySix);
  Start();
  Hold("Brick");
  mode->NumberModelNowBuild = index;
  control->crosshairOnBlock = true;
  control->crosshairHitInfo.voxelCenter = {0, 4, 4};
  control->crosshairHitInfo.normal = {0, 1, 0};
  control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), index);
  control->ModelBuildPreviewUpdate();
  control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), index);
  TickSeconds(0.2);
  ASSERT_TRUE(Builder()->posBuilder.empty()) << "the 0.5 s reservation is under way";
  engine_->SendApplicationQuit();
  Restart();
  EXPECT_TRUE(control->IsBuildProgress());
  EXPECT_EQ(Builder()->posBuilder.size(), 26u);
  EXPECT_EQ(Builder()->modelBuilders.size(), 1u) << "the site record";
  for (const auto& c : Builder()->posBuilder) EXPECT_EQ(TypeAt(c), "") << "every cell a hole, waiting for its block";
}

// A tap during the 2 s fill of finish now used to complete the house as well
// as the fill's end did: the build-complete panel twice, and with a tap on a
// cell that was not the last, the outline cube back on the finished house.
// Such a tap now ends the fill at once; the house is completed and paid once.
TEST_F(ConstructionTest, TapWhileFinishingEndsTheFillAndTheHouseIsCompletedOnce) {
  const int index = AddModel(kFive);
  for (const int tapped : {4, 2}) {  // the last pending cell, then one of three pending
    SCOPED_TRACE("tap on cell " + std::to_string(tapped));
    Start();
    events.clear();
    const int gold0 = api->GetPotion(), exp0 = api->GetPlayerInventory()->experience;
    ChooseHouse("Hut", 60, 30);
    Hold("Dirt", 10);
    // The same data folder again: the second house stands beside the first.
    ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, tapped == 4 ? 4.0f : 12.0f}));
    const auto cells = Builder()->posBuilder;
    for (int i = 0; i < tapped; ++i) TapAt(cells[static_cast<std::size_t>(i)]);
    control->finishNowPrice = 3;
    api->UpdatePotion(3);
    control->DoBuildComplete();
    TickSeconds(0.5);
    ASSERT_TRUE(control->IsFilling());
    TapAt(cells[static_cast<std::size_t>(tapped)]);
    EXPECT_FALSE(control->IsFilling());
    EXPECT_EQ(api->GetPotion(), gold0 + 60) << "the reward less the finish-now price, once";
    EXPECT_EQ(api->GetPlayerInventory()->experience, exp0 + 30);
    EXPECT_EQ(Builder()->numberModel, -1);
    EXPECT_TRUE(Builder()->posBuilder.empty());
    EXPECT_FALSE(mode->_OutlineCube->activeSelf());
    for (const auto& c : cells) EXPECT_EQ(TypeAt(c), "Brick") << "the house's own blocks, all laid";
    TickSeconds(2);
    control->FinishBuildComplete(nullptr, glm::vec3(0));  // a late completion finds nothing under way
    EXPECT_EQ(api->GetPotion(), gold0 + 60);
    EXPECT_EQ(api->GetPlayerInventory()->experience, exp0 + 30);
    EXPECT_EQ(hud->shownAt.size(), 1u);
    EXPECT_FALSE(mode->_OutlineCube->activeSelf());
    EXPECT_EQ(events,
              (std::vector<std::string>{"LevelStart Hut", "LevelEnd Hut Finish", "EarnVirtualCurrency Gold 60"}));
    Stop();
  }
}

// The fill's end used to complete whatever was under construction then: a
// house confirmed within the 2 s was paid for and wiped, its holes left open.
TEST_F(ConstructionTest, AHouseConfirmedAfterAFinishNowKeepsItsConstruction) {
  const int index = AddModel(kFive);
  Start();
  ChooseHouse("Hut", 60, 30);
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto first = Builder()->posBuilder;
  TapAt(first[0]);
  control->DoBuildComplete();
  TickSeconds(0.3);
  TapAt(first[1]);  // ends the fill: the house is done
  ChooseHouse("Hut", 60, 30);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 8}));
  TickSeconds(2.5);
  EXPECT_EQ(Builder()->numberModel, index) << "the second house is still under construction";
  EXPECT_EQ(Builder()->posBuilder.size(), 5u);
  EXPECT_EQ(Builder()->modelInFormation->name, "Hut");
  EXPECT_EQ(api->GetPotion(), 60) << "only the first house paid";
  EXPECT_TRUE(control->IsBuildProgress());
  EXPECT_TRUE(mode->_OutlineCube->activeSelf());
  for (const auto& c : Builder()->posBuilder) EXPECT_EQ(TypeAt(c), "") << "its cells wait for their blocks";
}

// A fill whose house was given up before it ended completes nothing: no
// panel, no reward, no charge carried over to the next house.
TEST_F(ConstructionTest, AFillEndingAfterItsHouseWasAbandonedCompletesNothing) {
  const int index = AddModel(kFive);
  Start();
  ChooseHouse("Hut", 60, 30);
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  control->finishNowPrice = 7;
  control->DoBuildComplete();
  TickSeconds(0.5);
  control->HidePreview();  // the HUD's abandon, as far as the controller goes
  TickSeconds(2);
  EXPECT_TRUE(hud->shownAt.empty());
  EXPECT_EQ(api->GetPotion(), 0);
  EXPECT_EQ(api->GetPlayerInventory()->experience, 0);
  EXPECT_EQ(control->finishNowPrice, 0);
  EXPECT_TRUE(LogHas("it completes nothing"));
}

// After any kill, what the save holds agrees with the document: every
// pending cell empty, every built cell solid. A tap during the fill used to
// save the fill's blocks with the document still listing them as pending.
TEST_F(ConstructionTest, AKillAfterATapDuringTheFillLeavesPendingCellsEmptyAndBuiltCellsSolid) {
  const int index = AddModel(kTwentySix);
  Start();
  ChooseHouse("Cabin", 200, 100);
  Hold("Dirt", 100);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  TapAt(cells[0]);
  control->DoBuildComplete();
  TickSeconds(1.0);
  TapAt(cells[20]);
  Restart();  // no quit, no save: what a kill leaves
  const auto b = Builder();
  for (const auto& c : b->posBuilder) EXPECT_FALSE(Solid(c)) << "pending " << c.x << " " << c.z;
  for (const auto& c : b->posComplete) EXPECT_TRUE(Solid(c)) << "built " << c.x << " " << c.z;
  EXPECT_TRUE(b->posBuilder.empty()) << "the tap finished the house";
  for (const auto& c : cells) EXPECT_EQ(TypeAt(c), "Brick");
}

TEST_F(ConstructionTest, AfterARestartATapContinuesTheSameConstruction) {
  const int index = AddModel(kFive);
  Start();
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  TapAt(cells[0]);
  Restart();
  Hold("Dirt", 10);
  EXPECT_TRUE(control->IsBuildProgress());
  EXPECT_EQ(mode->_OutlineCube->transform()->position(), cells[1]);
  EXPECT_EQ(mode->_txt_NumberVoxel->text, "1/5");
  EXPECT_EQ(TypeAt(cells[0]), "Dirt") << "the block of the tap before the restart";
  TapAt(cells[1]);
  EXPECT_EQ(Builder()->posComplete, (std::vector<glm::vec3>{cells[0], cells[1]}));
}

}  // namespace

namespace {

class SiteTest : public ConstructionTest {};

// A finished house beside which a second one is aimed too close: the
// confirmation places nothing, and a reservation that got past the site test
// anyway leaves every cell of the finished house standing.
TEST_F(SiteTest, AHouseAlreadyPlacedKeepsEveryBlock) {
  const int index = AddModel(kFive);  // cells x -2..2 around the placement position
  Start();
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  for (const auto& c : cells) TapAt(c);
  ASSERT_EQ(Builder()->numberModel, -1);
  const auto footprint = *Builder()->modelBuilders.back();

  // Aimed two cells over: three cells shared.
  mode->NumberModelNowBuild = index;
  control->crosshairOnBlock = true;
  control->crosshairHitInfo.voxelCenter = {2, 4, 4};
  control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), index);
  control->ModelBuildPreviewUpdate();
  mode->OnUpdate_BuildMode();
  EXPECT_FALSE(mode->IsCanBuild()) << "the preview is red";
  control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), index);
  TickSeconds(0.6);
  EXPECT_FALSE(control->IsBuildProgress()) << "a confirmation on a taken site places nothing";
  EXPECT_EQ(Builder()->modelBuilders.size(), 1u);

  // The reservation itself, started past the site test.
  placement->ModelPlace(glm::vec3(2, 5, 4), Model(index), glm::vec3(2, 4, 4), 0.5f, 0, 1, true, {});
  TickSeconds(0.6);
  for (const auto& c : cells) EXPECT_EQ(TypeAt(c), "Dirt") << c.x;
  EXPECT_EQ(TypeAt({3, 5, 4}), "") << "the new house's own cells are reserved";
  EXPECT_EQ(TypeAt({4, 5, 4}), "");
  // The first house's record is as the reservation wrote it.
  const auto& first = *Builder()->modelBuilders.front();
  EXPECT_EQ(first.centerPos, footprint.centerPos);
  EXPECT_EQ(first.xAxis, 2.0f);
  EXPECT_EQ(first.zAxis, 1.0f);
}

}  // namespace

namespace {

// Totals near the top of 32 bits: a house's reward used to wrap the
// experience negative (undefined behaviour) and the next start set the
// saved game aside as unreadable. They saturate, and the game reads its
// document back.
TEST_F(ConstructionTest, RewardsSaturateAndTheDocumentLoadsBack) {
  constexpr int kMax = 2147483647;
  const int index = AddModel(kFive);
  Start();
  ChooseHouse("Hut", 60, 30);
  api->UpdatePotion(kMax - 10);
  api->UpdateExp(kMax - 10);
  Hold("Dirt", 10);
  ASSERT_NO_FATAL_FAILURE(Confirm(index, {0, 4, 4}));
  const auto cells = Builder()->posBuilder;
  for (const auto& c : cells) TapAt(c);
  ASSERT_EQ(Builder()->numberModel, -1) << "the house is finished";
  EXPECT_EQ(api->GetPotion(), kMax);
  EXPECT_EQ(api->GetPlayerInventory()->experience, kMax);
  Restart();
  EXPECT_EQ(api->GetPotion(), kMax);
  EXPECT_EQ(api->GetPlayerInventory()->experience, kMax);
  EXPECT_EQ(Builder()->modelBuilders.size(), 1u) << "the saved game, not a new one";
}

}  // namespace
