/*
 * Generates chunks from fixed seeds and checks what must hold of them: equal seeds give equal
 * chunks, columns are layered around the surface height, and cells written beforehand are kept.
 * SurfaceHeight serves as the reference, both for the heights remembered per chunk column and for
 * the blocks found in generated chunks. Each test makes its own generators over the definitions
 * held by the fixture.
 */
#include "voxel/terrain_generator.h"

#include <gtest/gtest.h>

#include <cstring>

namespace voxel {
namespace {

struct Terrain : ::testing::Test {
  VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  std::uint16_t Type(const char* name) const { return types.FindIndex(name); }
  int Count(const Chunk& c, const char* name) const {
    int n = 0;
    // A matching type alone is not enough: cells that report themselves empty are left out of the
    // count.
    for (int i = 0; i < kChunkVoxels; ++i) n += c.voxel(i).typeIndex == Type(name) && !c.voxel(i).IsEmpty();
    return n;
  }
};

TEST_F(Terrain, SameSeedSameChunkOtherSeedOtherChunk) {
  TerrainGenerator a({.seed = 7}, types), b({.seed = 7}, types), other({.seed = 8}, types);
  Chunk ca({2, 0, -3}), cb({2, 0, -3}), co({2, 0, -3});
  a.Generate(ca);
  b.Generate(cb);
  other.Generate(co);
  int same = 0, sameAsOther = 0;
  for (int i = 0; i < kChunkVoxels; ++i) {
    same += ca.voxel(i) == cb.voxel(i);
    sameAsOther += ca.voxel(i) == co.voxel(i);
  }
  EXPECT_EQ(same, kChunkVoxels);
  // One differing cell is enough, since deep stone and open air can look alike under every seed.
  EXPECT_LT(sameAsOther, kChunkVoxels);
  EXPECT_TRUE(ca.isPopulated());
}

// The remembered heights of a chunk column are SurfaceHeight's, on both sides
// of zero, when asked again, and after so many other columns that the memory
// was emptied on the way.
TEST_F(Terrain, ColumnHeightsAreTheSurfaceHeights) {
  TerrainGenerator gen({.seed = 5, .hillHeight = 12, .hillScale = 20}, types);
  // An ASSERT inside the lambda leaves only the lambda, so after a mismatch the test goes on with
  // the next column.
  auto expectSurface = [&](int cx, int cz) {
    const auto heights = gen.ColumnHeights(cx, cz);
    for (int z = 0; z < kChunkSize; ++z)
      for (int x = 0; x < kChunkSize; ++x)
        ASSERT_EQ(heights[static_cast<std::size_t>(z * kChunkSize + x)],
                  gen.SurfaceHeight(cx * kChunkSize + x, cz * kChunkSize + z))
            << "chunk column " << cx << ", " << cz << " cell " << x << ", " << z;
  };
  const glm::ivec2 columns[] = {{0, 0}, {-1, 0}, {0, -1}, {-1, -1}, {3, -7}, {-40000, 25000}};
  // The first pass computes the heights and the second asks again, so both the fresh and the
  // remembered answers are compared.
  for (int pass = 0; pass < 2; ++pass)
    for (glm::ivec2 c : columns) expectSurface(c.x, c.y);
  // The 1100 columns are all different: x runs from 100 to 139 and z from 0 to 27. Repeated ones
  // would not fill the memory.
  for (int i = 0; i < 1100; ++i) gen.ColumnHeights(100 + i % 40, i / 40);
  for (glm::ivec2 c : columns) expectSurface(c.x, c.y);
  // This was the first column of the filling loop, so it is checked after many later ones have
  // gone in.
  expectSurface(100, 0);
}

TEST_F(Terrain, ColumnsAreStoneDirtGrassOrSandWithWaterUpToSeaLevel) {
  TerrainGenerator gen({.seed = 3}, types);
  bool sawWater = false, sawGrass = false;
  // The chunks span x from -48 to 63 and y from -16 to 31, which takes in both sides of zero and
  // the sea level at 0.
  for (int cx = -3; cx <= 3; ++cx)
    for (int cy = -1; cy <= 1; ++cy) {
      Chunk c({cx, cy, 0});
      gen.Generate(c);
      for (int z = 0; z < kChunkSize; ++z)
        for (int x = 0; x < kChunkSize; ++x) {
          const int wx = c.origin().x + x, wz = c.origin().z + z;
          const int h = gen.SurfaceHeight(wx, wz);
          for (int y = 0; y < kChunkSize; ++y) {
            const int wy = c.origin().y + y;
            const Voxel& v = c.voxel(VoxelIndex(x, y, z));
            // Cells from h - 3 to h - 1 are not checked here; stone is required only below them.
            if (wy < h - 3) {
              EXPECT_EQ(v.typeIndex, Type("Stone"));
            }
            if (wy == h) {
              EXPECT_TRUE(v.typeIndex == Type("Grass") || v.typeIndex == Type("Sand"));
              sawGrass |= v.typeIndex == Type("Grass");
            }
            if (wy > h && wy <= 0) {
              EXPECT_EQ(v.typeIndex, Type("Water"));
              sawWater = true;
            }
          }
        }
    }
  // The water and grass checks run only where such cells turn up. These two flags prove that the
  // area had some.
  EXPECT_TRUE(sawWater);
  EXPECT_TRUE(sawGrass);
}

TEST_F(Terrain, ChunkWithoutTreesGetsNoneAndPlacedCellsSurvive) {
  // The tree chance is set high so that this one chunk does grow trees; otherwise finding no wood
  // in the other would prove nothing.
  TerrainGenerator gen({.seed = 5, .treeChance = 0.2f}, types);
  Chunk withTrees({0, 0, 0}), without({0, 0, 0});
  // The flag has to be set before Generate runs, as trees are placed during generation.
  without.Set(ChunkFlags::WithoutTrees);
  // A hole and a placed block written before the chunk was generated.
  without.EditVoxel(VoxelIndex(1, 15, 1),
                    [](Voxel& v) { v.hasContent = static_cast<std::uint8_t>(VoxelContent::Hole); });
  without.SetVoxel(VoxelIndex(2, 0, 2),
                   Voxel{.typeIndex = Type("Brick"), .hasContent = 1, .opaque = 15, .color = kWhite});
  gen.Generate(withTrees);
  gen.Generate(without);
  EXPECT_GT(Count(withTrees, "Wood"), 0);
  EXPECT_EQ(Count(without, "Wood"), 0);
  EXPECT_EQ(Count(without, "Leaves"), 0);
  // The Hole marker itself must survive, not just the lack of a block, because it tells a dug cell
  // from one never filled.
  EXPECT_EQ(without.voxel(VoxelIndex(1, 15, 1)).hasContent, static_cast<std::uint8_t>(VoxelContent::Hole));
  EXPECT_EQ(without.voxel(VoxelIndex(2, 0, 2)).typeIndex, Type("Brick"));
}

TEST_F(Terrain, HighChunkIsAboveSurfaceAndEmpty) {
  TerrainGenerator gen({.seed = 1}, types);
  // Chunk 4 covers heights 64 to 79, above the hills that the default settings give.
  Chunk high({0, 4, 0});
  gen.Generate(high);
  EXPECT_TRUE(high.isAboveSurface());
  EXPECT_EQ(high.CountSolid(), 0);
}

}  // namespace
}  // namespace voxel
