// The build-mode controller: the site test, the progress panel and its price,
// footprints learned from the document, the camera poses, the restore.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "build_fixture.h"
#include "game/building/model_cells.h"
#include "game/data/data_path.h"

namespace {

using buildtest::BuildFixture;

// 30 cells: 5 x 2 x 3.
const char* kThirty =
    "name Thirty\nsize 5 2 3\nkey B Brick\nlayer 0\nBBBBB\nBBBBB\nBBBBB\nlayer 1\nBBBBB\nBBBBB\nBBBBB\n";

class BuildModeTest : public BuildFixture {
 protected:
  // A footprint the controller learns as a construction starts.
  void Learn(glm::vec3 center, float xAxis, float zAxis) {
    auto b = std::make_shared<tombeck::PlayerBuilder>();
    auto f = std::make_shared<tombeck::ModelBuilder>();
    f->centerPos = center;
    f->xAxis = xAxis;
    f->zAxis = zAxis;
    b->modelBuilders.push_back(f);
    b->posBuilder.push_back(center);
    mode->OnTrigger_OnChange_PlayerBuilder(tombeck::DataValue(b));
  }
  bool FreeAt(float x, float z) {
    mode->transform()->SetPosition({x, 5, z});
    mode->OnUpdate_BuildMode();
    EXPECT_EQ(mode->IsCanBuild(), mode->isCanBuildHere());
    return mode->IsCanBuild();
  }
};

TEST_F(BuildModeTest, SiteTestIsStrictAndNanIsFree) {
  Start();
  EXPECT_TRUE(FreeAt(10, 20)) << "no placed house: everything is free";
  Learn({10, 6, 20}, 2, 1.5f);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, z;
    bool free;
  };
  const Case cases[] = {
      {10, 20, false},   {11.9f, 21.4f, false}, {12, 20, true},  {8, 20, true},   {10, 21.5f, true},
      {10, 18.5f, true}, {12.1f, 20, true},     {nan, 20, true}, {10, nan, true},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeAt(c.x, c.z), c.free) << c.x << ", " << c.z;
}

TEST_F(BuildModeTest, ProgressPanelAndFinishNowPrice) {
  Start();
  struct Case {
    int total, built;
    const char* count;
    float fill;
    const char* price_text;
    int price;
  };
  const Case cases[] = {
      {40, 15, "15/40", 0.375f, "Finish 37$", 37},
      {40, 0, "0/40", 0, "Finish 60$", 60},
      {30, 12, "12/30", 0.4f, "Finish 27$", 27},
      {48, 0, "0/48", 0, "Finish 72$", 72},
      {3, 3, "3/3", 1, "Finish 0$", 0},
  };
  for (const auto& c : cases) {
    mode->SetupBuildOption(c.total, c.built);
    EXPECT_EQ(mode->_txt_NumberVoxel->text, c.count);
    EXPECT_FLOAT_EQ(mode->_image_fillVoxel->fillAmount(), c.fill) << c.count;
    EXPECT_EQ(mode->_txt_Complete->text, c.price_text);
    EXPECT_EQ(hud->numberPosionBuildComplete, c.price) << c.count;
  }
}

TEST_F(BuildModeTest, LearnsAFootprintWhenItsConstructionBegins) {
  Start();
  api->SaveDataModel({10, 6, 20}, {10, 5, 20}, 2, 1.5f);
  EXPECT_TRUE(mode->modelBounds().empty()) << "the site is recorded before its pending cells exist";
  api->SaveListBuilder({{9, 6, 19}});
  ASSERT_EQ(mode->modelBounds().size(), 1u);
  EXPECT_EQ(mode->modelBounds()[0], Builder()->modelBuilders.back());
  api->UpdatePlayerBuilder(Builder());  // the same record again
  EXPECT_EQ(mode->modelBounds().size(), 1u);
  api->SaveListBuilder({});  // completion empties the pending list
  api->SaveDataModel({30, 6, 20}, {30, 5, 20}, 1, 1);
  EXPECT_EQ(mode->modelBounds().size(), 1u);
  // Abandonment removes the record from the document; the footprint stays until the next start.
  Builder()->modelBuilders.pop_back();
  api->UpdatePlayerBuilder(Builder());
  EXPECT_EQ(mode->modelBounds().size(), 1u);
}

TEST_F(BuildModeTest, ModeSwitchesMoveTheCameraBetweenThePoses) {
  Start();
  EXPECT_FALSE(tombeck::VoxelBuildMode::IsBuildMode());
  mode->E_OnBuildMode.Invoke();
  mode->E_OnBuildMode.Invoke();
  EXPECT_TRUE(tombeck::VoxelBuildMode::IsBuildMode());
  EXPECT_EQ(mode->Trans_Camera->position(), mode->Trans_BuildMode->position());
  mode->E_OnNormalMode.Invoke();
  EXPECT_FALSE(tombeck::VoxelBuildMode::IsBuildMode());
  EXPECT_EQ(mode->Trans_Camera->position(), mode->Trans_NormalMode->position());
}

TEST_F(BuildModeTest, RestartWithTwelveOfThirtyBuiltRestoresCubePanelAndPrice) {
  const int index = AddModel(kThirty);
  Start();
  const glm::vec3 anchor(10, 4, 20);
  auto cells = tombeck::ModelCellPositions(*Model(index), 90, anchor + glm::vec3(0, 1, 0));
  ASSERT_EQ(cells.size(), 30u);
  api->SaveDataModel(anchor + glm::vec3(0, 1, 0), anchor, 2.5f, 1.5f);
  auto b = Builder();
  b->numberModel = index;
  b->rotationModel = 90;
  b->posComplete.assign(cells.begin(), cells.begin() + 12);
  b->posBuilder.assign(cells.begin() + 12, cells.end());
  api->UpdatePlayerBuilder(b);

  Restart();
  EXPECT_TRUE(control->IsBuildProgress());
  ASSERT_TRUE(mode->_OutlineCube->activeSelf());
  EXPECT_EQ(mode->_OutlineCube->transform()->position(), cells[12]);
  EXPECT_TRUE(mode->_buildOption->activeSelf());
  EXPECT_EQ(mode->_txt_NumberVoxel->text, "12/30");
  EXPECT_EQ(hud->numberPosionBuildComplete, 27);
  EXPECT_EQ(mode->modelBounds().size(), 1u);
  ASSERT_TRUE(control->modelBuildPreviewGO);
  EXPECT_TRUE(control->modelBuildPreviewGO->activeSelf());
  EXPECT_FALSE(control->modelBuildPreview) << "the restored preview does not follow the crosshair";
}

TEST_F(BuildModeTest, RecordWithoutPendingCellsIsNotResumed) {
  const int index = AddModel(kThirty);
  Start();
  api->SaveDataModel({10, 5, 20}, {10, 4, 20}, 2.5f, 1.5f);
  auto b = Builder();
  b->numberModel = index;
  api->UpdatePlayerBuilder(b);
  Restart();
  EXPECT_FALSE(control->IsBuildProgress());
  EXPECT_FALSE(mode->_OutlineCube->activeSelf());
  EXPECT_FALSE(mode->_buildOption->activeSelf());
  EXPECT_TRUE(LogHas("has no cell left to build"));
}

TEST_F(BuildModeTest, DestroyedControllerStopsListening) {
  Start();
  ASSERT_EQ(tombeck::DataTrigger::ListenerCount(tombeck::DataPath::PlayerBuilder), 1u);
  engine::Destroy(mode->gameObject());
  Tick();
  EXPECT_EQ(tombeck::DataTrigger::ListenerCount(tombeck::DataPath::PlayerBuilder), 0u);
  api->SaveListBuilder({{1, 2, 3}});  // no listener left to reach a destroyed object
}

}  // namespace

// The site test on a house preview weighs the whole area the house would
// take against the areas of the placed houses (footprint plus the half cell
// each side it leaves out). It used to test one point strictly inside a
// footprint, so a house aimed at a neighbour's outer ring, or wrapped around
// it, was free and its reservation emptied the neighbour's cells.
TEST_F(BuildModeTest, APreviewIsRedWhereverItsHouseWouldOverlapAPlacedOne) {
  const int thirty = AddModel(kThirty);  // 5 x 3 cells
  // 9 x 9, a ring one cell wide.
  std::string ring = "name Ring\nsize 9 1 9\nkey B Brick\nkey . empty\nlayer 0\nBBBBBBBBB\n";
  for (int i = 0; i < 7; ++i) ring += "B.......B\n";
  ring += "BBBBBBBBB\n";
  const int wrap = AddModel(ring);
  Start();
  Learn({10, 6, 20}, 2, 1);  // the Thirty at (10, 6, 20): cells x 8..12, z 19..21
  struct Case {
    int model, rotation;
    float x, z;  // placement position
    bool free;
    const char* why;
  };
  const Case cases[] = {
      {thirty, 0, 10, 20, false, "on top of it"},
      {thirty, 0, 14, 20, false, "one column shared (the old test saw free ground)"},
      {thirty, 0, 15, 20, true, "side by side, touching"},
      {thirty, 0, 10, 22, false, "one row shared"},
      {thirty, 0, 10, 23, true, "touching behind"},
      {thirty, 0, 5, 20, true, "touching in front on x"},
      {thirty, 90, 14, 20, true, "turned, it is narrower along x and touches"},
      {thirty, 90, 13, 20, false, "turned, one column shared"},
      {wrap, 0, 10, 20, false, "wrapped around it"},
      {wrap, 0, 12, 20, false, "wrapped, its centre on the neighbour's edge"},
      {wrap, 0, 18, 20, true, "beside it"},
  };
  control->modelBuildPreview = true;
  for (const auto& c : cases) {
    control->modelBuildItem = Model(c.model);
    control->modelBuildRotation = c.rotation;
    control->modelBuildPreviewPosition = {c.x, 5, c.z};  // the anchor, one cell below
    mode->OnUpdate_BuildMode();
    EXPECT_EQ(mode->IsCanBuild(), c.free) << c.why;
    EXPECT_EQ(mode->IsSiteFree(*Model(c.model), c.rotation, {c.x, 6, c.z}), c.free) << c.why;
  }
}

// Build mode used to add the player's own pitch to the build pose: looking
// 45.9 degrees down gave 65.9; at 85 the view turned over and the house was
// reserved behind the player. The view is the build pose alone, whatever
// the pitch at entry, and the pitch is the player's again afterwards.
TEST_F(BuildModeTest, TheBuildViewpointIgnoresThePlayersPitchAtEntry) {
  Start();
  mode->Trans_BuildMode->SetLocalEulerAngles({20, 0, 0});
  for (const float pitch : {0.0f, 45.9f, 85.0f, -60.0f}) {
    SCOPED_TRACE(pitch);
    control->pitch = pitch;
    mode->E_OnBuildMode.Invoke();
    Tick();
    const glm::vec3 want = mode->Trans_BuildMode->forward(), got = camera->forward();
    EXPECT_NEAR(got.x, want.x, 1e-4f);
    EXPECT_NEAR(got.y, want.y, 1e-4f);
    EXPECT_NEAR(got.z, want.z, 1e-4f);
    mode->E_OnNormalMode.Invoke();
    Tick();
    EXPECT_NEAR(control->pitch, pitch, 1e-4f);
  }
}
