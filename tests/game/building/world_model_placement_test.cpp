// Timed model placement on a real world: the walks, the box and the site
// record, the time-sliced routines, the ground fill, the filling pass.
#include <gtest/gtest.h>

#include <set>

#include "build_fixture.h"
#include "game/building/model_cells.h"
#include "support/stale_meshes.h"

namespace {

using buildtest::BuildFixture;
using tombeck::ModelBounds;
using tombeck::PlacedCell;

const char* kFiveByFour = "name FiveByFour\nsize 5 1 4\nkey B Brick\nlayer 0\nBBBBB\nBBBBB\nBBBBB\nBBBBB\n";
const char* kOneCell = "name One\nsize 1 1 1\nkey B Brick\nlayer 0\nB\n";
// Three bricks, then two cells marked empty, along x.
const char* kTrailingEmpty = "name Trailing\nsize 5 1 1\nkey B Brick\nkey . empty\nlayer 0\nBBB..\n";
// A column of eleven cells, for the time slicing.
const char* kColumn =
    "name Column\nsize 1 11 1\nkey B Brick\nlayer 0\nB\nlayer 1\nB\nlayer 2\nB\nlayer 3\nB\nlayer 4\nB\nlayer 5\nB\n"
    "layer 6\nB\nlayer 7\nB\nlayer 8\nB\nlayer 9\nB\nlayer 10\nB\n";
// Two cells whose texture turns with the house: one unturned, one at 90.
const char* kTurned = "name Turned\nsize 2 1 1\nkey B Brick\nkey R Brick rot 90\nlayer 0\nBR\n";

class PlacementTest : public BuildFixture {
 protected:
  bool IsHole(glm::vec3 p) {
    const auto v = At(p);
    return v && v->hasContent == static_cast<std::uint8_t>(voxel::VoxelContent::Hole);
  }
  std::string TypeAt(glm::vec3 p) {
    const auto v = At(p);
    const voxel::VoxelDefinition* t = v ? world->TypeOf(*v) : nullptr;
    return t ? t->name : "";
  }
};

TEST_F(PlacementTest, ReservationRecordsTheSiteWithHalfSizesOfTheBox) {
  const int index = AddModel(kFiveByFour);
  Start();
  int calls = 0;
  placement->ModelPlace({10, 6, 20}, Model(index), {10, 5, 20}, 0.5f, 0, 1, true,
                        [&](voxel::ModelDefinition*, glm::vec3 p) {
                          ++calls;
                          EXPECT_EQ(p, glm::vec3(10, 6, 20));
                        });
  TickSeconds(0.6);
  ASSERT_EQ(calls, 1);
  const auto& placed = Builder()->modelBuilders;
  ASSERT_EQ(placed.size(), 1u);
  EXPECT_EQ(placed.back()->centerPos, glm::vec3(10, 6, 20));
  EXPECT_EQ(placed.back()->modelPreviewPos, glm::vec3(10, 5, 20));
  EXPECT_FLOAT_EQ(placed.back()->xAxis, 2.0f);  // cells span x 8..12
  EXPECT_FLOAT_EQ(placed.back()->zAxis, 1.5f);  // and z 18..21
  for (const auto& p : tombeck::ModelCellPositions(*Model(index), 0, {10, 6, 20}))
    EXPECT_TRUE(IsHole(p)) << p.x << "," << p.z;
}

TEST_F(PlacementTest, OneCellIsWrittenAtOnceButTheRoutineEndsAfterTheDuration) {
  const int index = AddModel(kOneCell);
  Start();
  const glm::vec3 ground(3, 4, 3);  // the grass layer
  ASSERT_TRUE(Solid(ground));
  int calls = 0;
  placement->ModelPlace(ground, Model(index), ground, 0.5f, 0, 1, false, [&](auto*, glm::vec3) { ++calls; });
  EXPECT_TRUE(IsHole(ground)) << "the first pass runs in the frame the routine starts";
  TickSeconds(0.45);
  EXPECT_EQ(calls, 0);
  TickSeconds(0.1);
  EXPECT_EQ(calls, 1);
}

TEST_F(PlacementTest, CellsAreSpreadOverTheDurationInCellOrder) {
  const int index = AddModel(kColumn);
  Start();
  const glm::vec3 base(0, 1, 0);
  placement->ModelPlace(base, Model(index), base, 1.0f, 0, 1, false, {});
  auto holes = [&] {
    int n = 0;
    for (int y = 0; y < 11; ++y) n += IsHole(base + glm::vec3(0, y, 0)) ? 1 : 0;
    return n;
  };
  auto prefix = [&] {  // holes form a prefix of the column
    bool seenSolid = false;
    for (int y = 0; y < 11; ++y) {
      const bool hole = IsHole(base + glm::vec3(0, y, 0));
      if (hole && seenSolid) return false;
      seenSolid = seenSolid || !hole;
    }
    return true;
  };
  EXPECT_EQ(holes(), 1);
  Tick(30);  // half the time: cells up to trunc(0.5 * 10)
  EXPECT_GE(holes(), 5);
  EXPECT_LE(holes(), 7);
  EXPECT_TRUE(prefix());
  Tick(31);
  EXPECT_EQ(holes(), 11);
}

TEST_F(PlacementTest, GroundUnderTheLowestLayerIsFilledDownToSolidGround) {
  const int index = AddModel(kOneCell);
  Start();
  ModelBounds bounds{{0, 7, 0}, glm::vec3(1)};
  // Standing 3 cells above the grass at y = 4: y = 6 and 5 get the cell's type.
  placement->ModelPlace({0, 7, 0}, Model(index), bounds, 0, 1, true, nullptr, -1, -1, false, true);
  EXPECT_TRUE(IsHole({0, 7, 0}));
  EXPECT_EQ(TypeAt({0, 6, 0}), "Brick");
  EXPECT_EQ(TypeAt({0, 5, 0}), "Brick");
  EXPECT_EQ(TypeAt({0, 4, 0}), "Grass");
  // Standing on the ground: nothing below changes.
  placement->ModelPlace({4, 5, 4}, Model(index), bounds, 0, 1, true, nullptr, -1, -1, false, true);
  EXPECT_EQ(TypeAt({4, 4, 4}), "Grass");
  // Without fitTerrain nothing is filled either.
  placement->ModelPlace({8, 7, 8}, Model(index), bounds, 0, 1, false, nullptr, -1, -1, false, true);
  EXPECT_FALSE(Solid({8, 6, 8}));
}

TEST_F(PlacementTest, EmptyCellsAreEmptiedByBothWalksAndLeftOutOfTheBox) {
  const int index = AddModel(kTrailingEmpty);
  Start();
  const glm::vec3 P(10, 4, 20);  // in the grass layer
  ModelBounds bounds{P, glm::vec3(1)};
  std::vector<PlacedCell> written;
  placement->ModelPlace(P, Model(index), bounds, 0, 1, false, &written, -1, -1, false, true);
  for (float x = 8; x <= 12; ++x) EXPECT_TRUE(IsHole({x, 4, 20})) << x;
  EXPECT_EQ(written.size(), 3u);
  EXPECT_EQ(bounds.size.x, 3.0f);  // x 8..10 and the unit box, not 12
  EXPECT_EQ(bounds.center.x, 9.5f);

  ModelBounds fill{P, glm::vec3(1)};
  placement->ModelPlaceComplete(P, Model(index), fill, 0, 1, false, nullptr, -1, -1, false, true);
  for (float x = 8; x <= 10; ++x) EXPECT_EQ(TypeAt({x, 4, 20}), "Brick") << x;
  EXPECT_TRUE(IsHole({11, 4, 20}));
  EXPECT_TRUE(IsHole({12, 4, 20}));
}

TEST_F(PlacementTest, FillingTurnsEachTextureWithTheHouse) {
  const int index = AddModel(kTurned);
  Start();
  const glm::vec3 P(0, 8, 0);
  ModelBounds bounds{P, glm::vec3(1)};
  std::vector<PlacedCell> written;
  placement->ModelPlaceComplete(P, Model(index), bounds, 90, 1, false, &written, -1, -1, false, true);
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[0].chunk->voxel(written[0].voxelIndex).rotation(), 1);  // 0 + 90
  EXPECT_EQ(written[1].chunk->voxel(written[1].voxelIndex).rotation(), 2);  // 90 + 90
  EXPECT_EQ(written[0].position, tombeck::ModelCellPosition(*Model(index), 0, 90, P));
}

TEST_F(PlacementTest, FillingRoutineLaysTheHouseAndLogsWhenTheEndIsListened) {
  const int index = AddModel(kFiveByFour);
  Start();
  world->OnModelBuildEnd.Add([](const voxel::ModelDefinition*, glm::vec3) {});
  int calls = 0;
  placement->ModelPlaceComplete({10, 6, 20}, Model(index), {}, 2.0f, 0, 1, true, [&](auto*, glm::vec3) { ++calls; });
  TickSeconds(1.9);
  EXPECT_EQ(calls, 0);
  TickSeconds(0.2);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(engine::Debug::Contains("Ahihi 1"));
  for (const auto& p : tombeck::ModelCellPositions(*Model(index), 0, {10, 6, 20})) EXPECT_EQ(TypeAt(p), "Brick");
  EXPECT_TRUE(Builder()->modelBuilders.empty()) << "the fill records no site";
}

// A house whose corner stands on the corner column of a chunk: the chunk
// diagonally beyond shades its ground by that column, and is meshed again.
TEST_F(PlacementTest, AHouseOnAChunkCornerLeavesNoChunkAroundItStale) {
  const int index = AddModel(kFiveByFour);
  Start();
  for (int z = -1; z <= 1; ++z)
    for (int x = -1; x <= 1; ++x) world->GetOrCreateEmptyChunk({x * 16.0f, 0, z * 16.0f});
  for (voxel::Chunk* c : world->map().All()) world->RequestRefresh(c);
  Tick();
  // Cells x 11..15 and z 12..15, one above the ground: the corner cell is (15, 5, 15).
  placement->ModelPlaceComplete({13, 5, 14}, Model(index), {}, 0.5f, 0, 1, true, [](auto*, glm::vec3) {});
  TickSeconds(0.6);
  ASSERT_EQ(TypeAt({15, 5, 15}), "Brick");
  EXPECT_EQ(testsupport::StaleMeshes(*world), std::vector<std::string>{});
}

TEST_F(PlacementTest, RandomRotationRequestTurnsByAQuarterTurnOrNone) {
  const int index = AddModel(kFiveByFour);
  Start();
  const glm::vec3 P(0, 10, 0);
  std::set<int> seen;
  for (int attempt = 0; attempt < 12; ++attempt) {
    ModelBounds bounds{P, glm::vec3(1)};
    std::vector<PlacedCell> written;
    placement->ModelPlace(P, Model(index), bounds, tombeck::WorldModelPlacement::kRandomRotation, 1, false, &written, 1,
                          1, false, false);
    ASSERT_EQ(written.size(), 1u);
    int matched = -1;
    for (int r : {0, 90, 180, 270})
      if (written[0].position == tombeck::ModelCellPosition(*Model(index), 1, r, P)) matched = r;
    ASSERT_NE(matched, -1);
    seen.insert(matched);
  }
  EXPECT_GT(seen.size(), 1u) << "the world's seeded draw picks different turns";
}

TEST_F(PlacementTest, ReservedSiteAndItsHolesSurviveARestartTogether) {
  const int index = AddModel(kFiveByFour);
  Start();
  const glm::vec3 P(10, 4, 20);  // in the grass layer, so the holes are visible
  placement->ModelPlace(P, Model(index), P - glm::vec3(0, 1, 0), 0.5f, 0, 1, true, {});
  TickSeconds(0.6);
  ASSERT_EQ(Builder()->modelBuilders.size(), 1u);
  Restart();
  ASSERT_EQ(Builder()->modelBuilders.size(), 1u);
  for (const auto& p : tombeck::ModelCellPositions(*Model(index), 0, P)) EXPECT_TRUE(IsHole(p));
}

}  // namespace
