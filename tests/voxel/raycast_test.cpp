/*
 * Casts rays into a small fake world and checks which cell is hit, through which face, where and
 * how far away. A block fills half a unit to each side of its integer centre, so faces lie at .5
 * coordinates. The cases cover each axis, shared edges, a diagonal, water filtering, range limits
 * and a start inside a block.
 */
#include "voxel/raycast.h"

#include <gtest/gtest.h>

#include "support/fake_world.h"

namespace voxel {
namespace {

using testsupport::FakeWorld;

TEST(RayCast, HitsFacesWithPointCentreAndNormal) {
  FakeWorld w;
  w.Put({0, 0, 0});
  w.Put({-3, 2, -7});
  struct Case {
    glm::vec3 origin, dir;
    Cell cell;
    glm::vec3 normal, point;
  } cases[] = {
      {{0, 5, 0}, {0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {0, 0.5f, 0}},
      {{0, -5, 0.3f}, {0, 1, 0}, {0, 0, 0}, {0, -1, 0}, {0, -0.5f, 0.3f}},
      {{-4, 0, 0}, {1, 0, 0}, {0, 0, 0}, {-1, 0, 0}, {-0.5f, 0, 0}},
      {{0, 0, 9}, {0, 0, -1}, {0, 0, 0}, {0, 0, 1}, {0, 0, 0.5f}},
      // Negative coordinates.
      {{-3, 2, 0}, {0, 0, -1}, {-3, 2, -7}, {0, 0, 1}, {-3, 2, -6.5f}},
      // Grazing the cell's edge: x = 0.49 is still inside cell 0, x = -0.5 too.
      {{0.49f, 5, 0.49f}, {0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {0.49f, 0.5f, 0.49f}},
      {{-0.5f, 5, -0.5f}, {0, -1, 0}, {0, 0, 0}, {0, 1, 0}, {-0.5f, 0.5f, -0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin.x << "," << c.origin.y << "," << c.origin.z);
    VoxelHitInfo hit;
    ASSERT_TRUE(RayCast(w, c.origin, c.dir, 50, hit));
    EXPECT_EQ(hit.cell, c.cell);
    EXPECT_EQ(hit.voxelCenter, glm::vec3(c.cell));
    EXPECT_EQ(hit.normal, c.normal);
    EXPECT_NEAR(glm::length(hit.point - c.point), 0, 1e-5);
    // The directions above have unit length, so the distance along the ray equals the length from
    // origin to point.
    EXPECT_NEAR(hit.distance, glm::length(c.point - c.origin), 1e-5);
  }
}

TEST(RayCast, EdgeBetweenTwoCellsBelongsToTheUpperCell) {
  FakeWorld w;
  w.Put({1, 0, 0});  // spans x in [0.5, 1.5)
  VoxelHitInfo hit;
  ASSERT_TRUE(RayCast(w, {0.5f, 3, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.cell, Cell(1, 0, 0));
  // Just below 0.5 the ray runs down the column of cell 0, which holds nothing.
  EXPECT_FALSE(RayCast(w, {0.4999f, 3, 0}, {0, -1, 0}, 10, hit));
}

TEST(RayCast, DiagonalEntersThroughTheFaceItCrossesLast) {
  FakeWorld w;
  w.Put({2, 2, 0});
  VoxelHitInfo hit;
  // From (0,0.2,0) at 45 degrees: crosses x = 1.5 at y = 1.7, then y = 1.5... enters cell (2,2) through x.
  ASSERT_TRUE(RayCast(w, {0, 0.2f, 0}, {1, 1, 0}, 10, hit));
  EXPECT_EQ(hit.cell, Cell(2, 2, 0));
  // The ray reaches y = 1.5 at x = 1.3, so it is already within the block's height when it meets x
  // = 1.5. That last face gives the normal.
  EXPECT_EQ(hit.normal, glm::vec3(-1, 0, 0));
  EXPECT_NEAR(hit.point.x, 1.5f, 1e-5);
}

TEST(RayCast, RangeFiltersAndStartInside) {
  FakeWorld w;
  w.Put({0, 0, 10});
  w.Put({0, 0, 5}, &w.water);
  VoxelHitInfo hit;
  ASSERT_TRUE(RayCast(w, {0, 0, 0}, {0, 0, 1}, 20, hit));
  EXPECT_EQ(hit.cell.z, 5);
  ASSERT_TRUE(RayCast(w, {0, 0, 0}, {0, 0, 1}, 20, hit, RayFilter::IgnoreWater));
  EXPECT_EQ(hit.cell.z, 10);
  // The near face is at z = 9.5, beyond the range of 9, although the block's centre is only 10
  // away.
  EXPECT_FALSE(RayCast(w, {0, 0, 0}, {0, 0, 1}, 9, hit, RayFilter::IgnoreWater));
  // A zero direction has nowhere to go and must count as a miss.
  EXPECT_FALSE(RayCast(w, {0, 0, 0}, {0, 0, 0}, 9, hit));
  ASSERT_TRUE(RayCast(w, {0.2f, 0, 10.3f}, {0, 0, 1}, 9, hit));
  EXPECT_EQ(hit.distance, 0);
  // A start inside a block crosses no face, so the normal is the reversed ray direction. Here z =
  // 10.3 lies in the cell from 9.5 to 10.5.
  EXPECT_EQ(hit.normal, glm::vec3(0, 0, -1));
}

}  // namespace
}  // namespace voxel
