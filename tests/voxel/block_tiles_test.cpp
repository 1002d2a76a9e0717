// The blocks' tiles: every built-in type wears the ones its row names, tiles leave the
// type's colours as they are on average, show the block's edges, and the
// see-through parts are where the world needs them.
#include "voxel/block_tiles.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "voxel/model_loader.h"
#include "voxel/voxel_definition.h"

namespace voxel {
namespace {

constexpr int N = kTilePixels;

struct Stats {
  double border = 0, inside = 0;  // mean of r, g, b
  int transparent = 0, opaque = 0;
};

Stats Measure(Tile tile) {
  const std::vector<std::uint8_t> t = TileImage(tile);
  EXPECT_EQ(t.size(), static_cast<std::size_t>(N * N * 4));
  Stats s;
  int borders = 0, insides = 0;
  for (int y = 0; y < N; ++y)
    for (int x = 0; x < N; ++x) {
      const std::uint8_t* p = &t[static_cast<std::size_t>((y * N + x) * 4)];
      const double grey = (p[0] + p[1] + p[2]) / 3.0;
      const bool border = x == 0 || y == 0 || x == N - 1 || y == N - 1;
      (border ? s.border : s.inside) += grey;
      ++(border ? borders : insides);
      s.transparent += p[3] == 0;
      s.opaque += p[3] == 255;
    }
  s.border /= borders;
  s.inside /= insides;
  return s;
}

TEST(BlockTiles, EveryBuiltInTypeWearsTheTilesItsRowNames) {
  const std::vector<VoxelDefinition>& types = DefaultVoxelDefinitions();
  ASSERT_EQ(DefaultTileSets().size(), types.size());
  for (std::size_t i = 0; i < types.size(); ++i) {
    const VoxelDefinition& d = types[i];
    const TileSet& row = DefaultTileSets()[i];
    SCOPED_TRACE(d.name);
    EXPECT_NE(d.tiles, 0) << "a built-in type without a tile set is drawn plain";
    for (int face = 0; face < 6; ++face) {
      EXPECT_EQ(FaceTile(d.tiles, face), face == 2 ? row.top : face == 3 ? row.bottom : row.side) << face;
      EXPECT_NE(FaceTile(d.tiles, face), Tile::Plain);
    }
  }
  EXPECT_EQ(FaceTile(0, 2), Tile::Plain);
  EXPECT_EQ(FaceTile(static_cast<std::uint8_t>(types.size() + 1), 0), Tile::Plain)
      << "a set number past the table reads as plain";
  EXPECT_EQ(FaceTile(255, 0), Tile::Plain);
}

TEST(BlockTiles, ATypeAModelDeclaresIsDrawnPlainEvenWithABuiltInTypesName) {
  // The tiles come with the table row, never from a name: a model's own type
  // has none, and a model cannot declare a second type of a built-in name.
  const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  const auto model = ParseModel(
      "size 1 1 1\n"
      "type FixtureKind opaque color 90 60 30\n"
      "key F FixtureKind\n"
      "layer 0\n"
      "F\n",
      "fixture.txt", types);
  ASSERT_EQ(model->types.size(), 1u);
  EXPECT_EQ(model->types[0]->tiles, 0);
  for (int face = 0; face < 6; ++face) EXPECT_EQ(FaceTile(model->types[0]->tiles, face), Tile::Plain);
  EXPECT_THROW(ParseModel("size 1 1 1\ntype Stone opaque color 1 2 3\nlayer 0\n-\n", "clash.txt", types),
               ModelLoadError);
}

TEST(BlockTiles, TilesAreDistinctAndKeepTheTypesColourOnAverage) {
  // Texels as text: GCC's Release build misreads a set of byte vectors' compares as an overread.
  std::set<std::string> seen;
  for (int i = 0; i < kTileCount; ++i) {
    const Tile tile = static_cast<Tile>(i);
    SCOPED_TRACE(i);
    const std::vector<std::uint8_t> image = TileImage(tile);
    EXPECT_TRUE(seen.insert(std::string(image.begin(), image.end())).second) << "two tiles look the same";
    EXPECT_EQ(TileImage(tile), TileImage(tile)) << "tiles are made the same way every time";
    // 128 is the face's own colour: a tile may shade it, not repaint it.
    // The grass side's green rim and the torch's stick are second colours
    // carried as ratios, so only their average is bounded loosely.
    const Stats s = Measure(tile);
    EXPECT_GT(s.inside, 64) << "too dark";
    EXPECT_LT(s.inside, 175) << "too bright";
  }
  const std::vector<std::uint8_t> plain = TileImage(Tile::Plain);
  for (int y = 1; y < N - 1; ++y)
    for (int x = 1; x < N - 1; ++x)
      for (int c = 0; c < 4; ++c)
        ASSERT_EQ(plain[static_cast<std::size_t>((y * N + x) * 4 + c)], c < 3 ? 128 : 255)
            << "a type without tiles keeps its colours exactly";
}

TEST(BlockTiles, BuildingBlocksShowTheirEdgesAndSeeThroughPartsAreWhereTheyBelong) {
  struct Case {
    Tile tile;
    bool edged;
    bool cutout;      // some texels fully transparent, some opaque
    bool seeThrough;  // no texel fully opaque inside the frame
  };
  const Case cases[] = {
      {Tile::Plain, true, false, false},       {Tile::Planks, true, false, false},
      {Tile::Brick, true, false, false},       {Tile::Stone, true, false, false},
      {Tile::Cobblestone, true, false, false}, {Tile::RoofTile, true, false, false},
      {Tile::Plaster, true, false, false},     {Tile::Bark, true, false, false},
      {Tile::GrassTuft, false, true, false},   {Tile::Glass, false, false, true},
      {Tile::Torch, false, false, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(static_cast<int>(k.tile));
    const Stats s = Measure(k.tile);
    if (k.edged) {
      EXPECT_LT(s.border, s.inside * 0.92) << "the block's edge should read as a line";
    }
    EXPECT_EQ(s.transparent > 0 && s.opaque > 0, k.cutout);
    if (!k.cutout && !k.seeThrough) {
      EXPECT_EQ(s.opaque, N * N) << "a solid tile has no holes";
    }
    if (k.seeThrough) {
      EXPECT_LT(s.opaque, N * N / 2);
    }
  }
  // The tuft's blades stand on the ground: the bottom row is mostly blade,
  // the top row mostly air.
  const std::vector<std::uint8_t> tuft = TileImage(Tile::GrassTuft);
  int bottom = 0, top = 0;
  for (int x = 0; x < N; ++x) {
    bottom += tuft[static_cast<std::size_t>(x * 4 + 3)] > 0;
    top += tuft[static_cast<std::size_t>(((N - 1) * N + x) * 4 + 3)] > 0;
  }
  EXPECT_GT(bottom, top);
}

// A one-cell step in the grass, seen from its higher side, often shows only
// the top strip of its wall. That strip used to be the grass side's rim in
// the darker light of a side, under the tile's dark edge line: small dark
// shards sticking out of flat grass. The fringe now folds over the edge with
// no line, lit above the grass top's colour, and casts a shadow on the dirt.
TEST(BlockTiles, TheGrassSidesFringeFoldsOverTheEdgeWithoutASeam) {
  const std::vector<std::uint8_t> side = TileImage(Tile::GrassSide);
  auto at = [&](int x, int y) { return &side[static_cast<std::size_t>((y * N + x) * 4)]; };
  // 1.65 times the dirt's green is the grass top's green.
  constexpr double kTopGreen = 1.65 * 128;
  double dirt = 0;
  for (int x = 1; x < N - 1; ++x) dirt += at(x, N / 3)[1];
  dirt /= N - 2;
  for (int x = 0; x < N; ++x) {
    SCOPED_TRACE(x);
    const std::uint8_t* fold = at(x, N - 1);
    EXPECT_GT(fold[1], kTopGreen * 1.05) << "the top row is turf in full light, not an edge line";
    EXPECT_GT(fold[1], fold[0] * 1.5) << "and green";
    int lowest = N - 1;
    while (lowest > 0 && at(x, lowest - 1)[1] > at(x, lowest - 1)[0] * 1.5) --lowest;
    EXPECT_GE(N - lowest, 3) << "the fringe hangs down a few texels";
    EXPECT_LE(N - lowest, 5) << "and leaves the dirt in sight";
    if (x > 0 && x < N - 1) {
      EXPECT_LT(at(x, lowest - 1)[1], dirt * 0.88) << "its shadow lies under it";
    }
  }
}

}  // namespace
}  // namespace voxel
