/*
 * Pins the arithmetic that takes a world position to a cell, a cell to its chunk and local
 * coordinates, and those to one array index. The cases sit on borders and below zero, where
 * rounding and division go wrong first. The map test then runs the whole chain through VoxelMap,
 * and the last test covers a chunk's centre and the rotation bits of a voxel.
 */
#include "voxel/grid.h"

#include <gtest/gtest.h>

#include "voxel/voxel_map.h"

namespace voxel {
namespace {

TEST(Grid, CellOfUsesHalfOpenCellsAroundIntegerCentres) {
  // Cell n covers [n - 0.5, n + 0.5), so ties go up: -1.5 gives -1, where rounding away from zero
  // would give -2.
  struct Case {
    float world;
    int cell;
  } cases[] = {{0.f, 0}, {0.49f, 0}, {0.5f, 1}, {-0.5f, 0}, {-0.51f, -1}, {-1.5f, -1}, {15.5f, 16}, {-16.49f, -16}};
  for (auto c : cases) EXPECT_EQ(CellOf({c.world, 0, 0}).x, c.cell) << c.world;
}

TEST(Grid, ChunkAndLocalCoordinatesAtNegativeCells) {
  // Division must floor: cell -17 is chunk -2 and local -17 + 32 = 15. Truncation would give chunk
  // -1 and a negative local.
  struct Case {
    int cell, chunk, local;
  } cases[] = {{0, 0, 0}, {15, 0, 15}, {16, 1, 0}, {-1, -1, 15}, {-16, -1, 0}, {-17, -2, 15}, {-32, -2, 0}};
  for (auto c : cases) {
    EXPECT_EQ(ChunkOf({c.cell, c.cell, c.cell}), glm::ivec3(c.chunk)) << c.cell;
    EXPECT_EQ(LocalOf({c.cell, c.cell, c.cell}), glm::ivec3(c.local)) << c.cell;
  }
}

TEST(Grid, VoxelIndexIsYThenZThenX) {
  EXPECT_EQ(VoxelIndex(3, 1, 2), 291);
  EXPECT_EQ(LocalOfIndex(291), glm::ivec3(3, 1, 2));  // px 3, py 1, pz 2
  EXPECT_EQ(VoxelIndex(15, 15, 15), kChunkVoxels - 1);
  for (int i : {0, 1, 16, 255, 256, 4095}) EXPECT_EQ(VoxelIndex(LocalOfIndex(i)), i);
}

TEST(VoxelMap, LookupsAcrossChunkBordersAndNegativeCoordinates) {
  VoxelMap map;
  Chunk* chunk = nullptr;
  int index = -1;
  // With false as the last argument a lookup must not create the chunk, so the count stays at 0.
  EXPECT_FALSE(map.GetVoxelIndex(glm::vec3(-0.6f, 0, 0), chunk, index, false));
  EXPECT_EQ(map.Count(), 0u);

  // Neighbouring cells on either side of the border between chunk -1 and 0.
  ASSERT_TRUE(map.GetVoxelIndex(glm::vec3(-0.6f, 0.2f, -16.2f), chunk, index, true));
  EXPECT_EQ(chunk->coord(), glm::ivec3(-1, 0, -1));
  EXPECT_EQ(index, VoxelIndex(15, 0, 0));
  chunk->EditVoxel(index, [](Voxel& v) { v.typeIndex = 7; });

  ASSERT_TRUE(map.GetVoxelIndex(glm::vec3(-0.4f, 0, -16), chunk, index, true));
  EXPECT_EQ(chunk->coord(), glm::ivec3(0, 0, -1));
  EXPECT_EQ(index, VoxelIndex(0, 0, 0));

  ASSERT_TRUE(map.VoxelAt({-1, 0, -16}));
  EXPECT_EQ(map.VoxelAt({-1, 0, -16})->typeIndex, 7);
  EXPECT_EQ(map.VoxelAt({0, 0, -16})->typeIndex, 0);
  EXPECT_FALSE(map.VoxelAt({100, 0, 0}));
  EXPECT_EQ(map.Count(), 2u);
}

TEST(Chunk, CenterAndRotationBits) {
  Chunk c({-1, 0, 2});
  EXPECT_EQ(c.position(), glm::vec3(-16 + 7.5f, 7.5f, 32 + 7.5f));
  Voxel v;
  v.flags = 0x05;
  v.SetRotation(3);
  // Rotation 3 goes to bits 4 and 5 as 0x30, and the low bits 0x05 must survive.
  EXPECT_EQ(v.flags, 0x35);
  EXPECT_EQ(v.rotation(), 3);
}

}  // namespace
}  // namespace voxel
