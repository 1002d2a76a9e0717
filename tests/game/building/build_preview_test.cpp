// The house preview: where it stands, how it turns and colours, confirming
// and cancelling it, and recreating it after a restart.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/time.h"

#include "build_fixture.h"
#include "game/building/model_cells.h"
#include "voxel/model_math.h"

namespace {

using buildtest::BuildFixture;

// 5 wide, 2 high, 4 deep: xAxis 0, zAxis 1.
const char* kWalledFiveByFour =
    "name FiveByFour\nsize 5 2 4\nkey B Brick\nlayer 0\nBBBBB\nBBBBB\nBBBBB\nBBBBB\nlayer "
    "1\nBBBBB\nB---B\nB---B\nBBBBB\n";

// Each test starts with the game running, one 5 x 2 x 4 house model added and a brick in hand. The
// tests write the crosshair fields directly instead of steering the camera, then call the
// controller as a tap would.
class PreviewTest : public BuildFixture {
 protected:
  void SetUp() override {
    BuildFixture::SetUp();
    house = AddModel(kWalledFiveByFour);
    Start();
    // Building calls need a selected item, even those that only open or confirm a preview.
    Hold("Brick");
  }
  // The crosshair on the top of the ground block at `anchor`.
  void Aim(glm::vec3 anchor) {
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = anchor;
    control->crosshairHitInfo.normal = {0, 1, 0};
  }
  void OpenPreview(glm::vec3 anchor) {
    Aim(anchor);
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), house);
  }
  // The same call as in OpenPreview, without aiming again: DoBuild opens a preview when none is
  // being positioned and confirms the one that is. Call it only after OpenPreview, or it opens a
  // preview instead.
  void Confirm() { control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), house); }
  glm::vec3 PreviewPosition() { return control->modelBuildPreviewGO->transform()->position(); }
  // Where the preview draws model cell `c`: the mesh child's frame applied to
  // the cell's local position.
  glm::vec3 PreviewCell(int c) {
    // The preview object carries the position and the quarter turn, while the mesh sits in its
    // first child. Using the child's matrix takes in both transforms.
    engine::GameObject* mesh = control->modelBuildPreviewGO->ChildObjects().at(0);
    const glm::ivec3 local = Model(house)->CellPosition(c);
    return glm::vec3(mesh->transform()->localToWorldMatrix() * glm::vec4(glm::vec3(local), 1));
  }

  int house = 0;
};

// The odd width of 5 centres on a cell, the even depth of 4 does not, so only z gets the half
// cell: (10, 4, 20) - (0, 0.5, 0.5) = (10, 3.5, 19.5). After a quarter turn the shift is (0.5,
// 0.5, 0).
TEST_F(PreviewTest, FiveByFourIsCorrectedHalfACellBackAndDown) {
  OpenPreview({10, 4, 20});
  ASSERT_TRUE(control->modelBuildPreview);
  EXPECT_EQ(control->xAxis, 0);
  EXPECT_EQ(control->zAxis, 1);
  EXPECT_EQ(control->previewVector, glm::vec3(0, 0.5f, 0.5f));
  EXPECT_EQ(PreviewPosition(), glm::vec3(10, 3.5f, 19.5f));
  control->RotatePreview();  // 90: the half cell turns from z to x
  control->ModelBuildPreviewUpdate();
  EXPECT_EQ(PreviewPosition(), glm::vec3(9.5f, 3.5f, 20));
}

TEST_F(PreviewTest, RotatingFourTimesReturnsToZeroAQuarterTurnAPress) {
  OpenPreview({10, 4, 20});
  const int expected[] = {90, 180, 270, 0};
  for (int angle : expected) {
    control->RotatePreview();
    // RotatePreview changes the angle; the object's transform is compared only after this update
    // has applied it.
    control->ModelBuildPreviewUpdate();
    EXPECT_EQ(control->modelBuildRotation, angle);
    const glm::vec3 turned = control->modelBuildPreviewGO->transform()->rotation() * glm::vec3(1, 0, 0);
    const glm::vec3 want = voxel::TurnQuarter(glm::vec3(1, 0, 0), angle);
    EXPECT_NEAR(glm::distance(turned, want), 0, 1e-5f) << angle;
  }
}

TEST_F(PreviewTest, PreviewCellsLineUpWithTheCellsTheHouseWillTake) {
  const glm::vec3 anchor(10, 4, 20);
  OpenPreview(anchor);
  for (int rotation : {0, 90, 180, 270}) {
    control->modelBuildRotation = rotation;
    control->ModelBuildPreviewUpdate();
    for (const auto& cell : Model(house)->cells) {
      // The house starts one cell above the block aimed at, hence the added (0, 1, 0).
      const glm::vec3 house_at =
          tombeck::ModelCellPosition(*Model(house), cell.cellIndex, rotation, anchor + glm::vec3(0, 1, 0));
      EXPECT_NEAR(glm::distance(PreviewCell(cell.cellIndex), house_at), 0, 1e-4f) << "rotation " << rotation;
    }
  }
}

TEST_F(PreviewTest, KeepsItsPlaceWhileTheCrosshairPointsAtNothing) {
  OpenPreview({10, 4, 20});
  const glm::vec3 before = PreviewPosition();
  control->crosshairOnBlock = false;
  // A far-off centre, so a preview that ignored the crosshairOnBlock flag would visibly jump
  // there.
  control->crosshairHitInfo.voxelCenter = {50, 4, 50};
  control->ModelBuildPreviewUpdate();
  EXPECT_EQ(PreviewPosition(), before);
}

TEST_F(PreviewTest, ColourFollowsTheSiteTest) {
  OpenPreview({10, 4, 20});
  EXPECT_EQ(world->previewMaterial->color, glm::vec4(0.6745098f, 0.7333333f, 1, 1));
  auto b = std::make_shared<tombeck::PlayerBuilder>();
  auto f = std::make_shared<tombeck::ModelBuilder>();
  // A footprint this large makes the aimed site count as taken without a second house having to be
  // built.
  f->xAxis = f->zAxis = 100;
  b->modelBuilders.push_back(f);
  b->posBuilder.push_back({0, 0, 0});
  mode->OnTrigger_OnChange_PlayerBuilder(tombeck::DataValue(b));
  mode->OnUpdate_BuildMode();
  control->ModelBuildPreviewUpdate();
  // No tick runs between the update and this line, so both read the same engine time and the
  // throbbing colour can be compared exactly.
  EXPECT_EQ(world->previewMaterial->color, tombeck::WorldModelPlacement::BlockedColour(engine::Time::time()));
  // Red, throbbing in brightness so it is seen at a glance.
  float dimmest = 10, brightest = 0;
  for (float t = 0; t < 1; t += 1 / 60.0f) {
    const glm::vec4 c = tombeck::WorldModelPlacement::BlockedColour(t);
    EXPECT_EQ(glm::vec3(c.g, c.b, c.a), glm::vec3(0, 0, 1)) << "red";
    dimmest = std::min(dimmest, c.r);
    brightest = std::max(brightest, c.r);
  }
  // Sixty samples over one second need not hit the exact extremes, so the bounds leave a little
  // room.
  EXPECT_LE(dimmest, 1.01f);
  EXPECT_GE(brightest, 1.45f);
}

TEST_F(PreviewTest, ConfirmingOutOfViewPlacesNothing) {
  OpenPreview({0, 4, -30});  // behind the player, who looks along +z from z = -8
  Confirm();
  EXPECT_FALSE(control->modelBuildPreview);
  EXPECT_FALSE(control->IsBuildProgress());
  EXPECT_TRUE(control->modelBuildPreviewGO->activeSelf()) << "the preview stays where it stood";
  // Longer than the 0.5 s reservation, so a site reserved by mistake would have been recorded by
  // now.
  TickSeconds(1);
  EXPECT_TRUE(Builder()->modelBuilders.empty());
}

TEST_F(PreviewTest, ConfirmingReservesTheSiteAndStartsBuildingForFree) {
  ChooseHouse("Hut", 60, 30);
  api->UpdatePotion(50);
  mode->NumberModelNowBuild = house;
  OpenPreview({0, 4, 4});
  Confirm();
  EXPECT_TRUE(control->IsBuildProgress());
  // Aiming elsewhere and tapping again must neither open a preview nor disturb the reservation
  // still running for the first site.
  Aim({20, 4, 20});
  control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), house);
  EXPECT_FALSE(control->modelBuildPreview) << "no second preview while a house is under construction";
  TickSeconds(0.6);
  const auto b = Builder();
  ASSERT_EQ(b->modelBuilders.size(), 1u);
  // The record keeps both points: the centre one cell above the ground block, and the block itself
  // as the preview position.
  EXPECT_EQ(b->modelBuilders[0]->centerPos, glm::vec3(0, 5, 4));
  EXPECT_EQ(b->modelBuilders[0]->modelPreviewPos, glm::vec3(0, 4, 4));
  EXPECT_EQ(b->numberModel, house);
  EXPECT_EQ(b->posBuilder, tombeck::ModelCellPositions(*Model(house), 0, {0, 5, 4}));
  EXPECT_TRUE(b->posComplete.empty());
  // The 60 given to ChooseHouse is the gold reward paid on completion, so the 50 held stays
  // untouched here.
  EXPECT_EQ(api->GetPotion(), 50) << "starting a house costs nothing";
  EXPECT_EQ(events, std::vector<std::string>{"LevelStart Hut"});
}

// The return value tells whether there was a preview to cancel, so it is false before one opens
// and again after it is gone.
TEST_F(PreviewTest, CancelHidesAPreviewBeingPositionedOnly) {
  EXPECT_FALSE(control->ModelPreviewCancel());
  OpenPreview({10, 4, 20});
  EXPECT_TRUE(control->ModelPreviewCancel());
  EXPECT_FALSE(control->modelBuildPreview);
  EXPECT_FALSE(control->modelBuildPreviewGO->activeSelf());
  EXPECT_FALSE(control->ModelPreviewCancel());
}

TEST_F(PreviewTest, RestoredPreviewStandsWhereTheConfirmedOneStood) {
  mode->NumberModelNowBuild = house;
  OpenPreview({0, 4, 4});
  // A quarter turn moves the half-cell shift from z to x, giving (-0.5, 3.5, 4) instead of (0,
  // 3.5, 3.5), so a rotation lost in the restart would show in the position too.
  control->modelBuildRotation = 90;
  control->ModelBuildPreviewUpdate();
  const glm::vec3 where = PreviewPosition();
  const glm::vec3 firstCell = PreviewCell(0);
  Confirm();
  // The reservation must end first: it fills the pending list from which the restarted game
  // resumes the house and its preview.
  TickSeconds(0.6);
  ASSERT_FALSE(Builder()->posBuilder.empty());
  Restart();
  ASSERT_TRUE(control->modelBuildPreviewGO);
  EXPECT_EQ(PreviewPosition(), where);
  EXPECT_NEAR(glm::distance(PreviewCell(0), firstCell), 0, 1e-4f);
}

}  // namespace
