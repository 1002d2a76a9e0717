/*
 * Checks the text format of models from two sides: the shipped houses must meet what the game
 * needs of them, and small inline texts must parse to exact cells or fail with an exact error.
 * Loading by list or file and parsing from a string both take the shared voxel definitions. A
 * failure comes as a ModelLoadError, whose file, line and message the tests read back.
 */
#include "voxel/model_loader.h"

#include <gtest/gtest.h>

namespace voxel {
namespace {

// Built once on first use and const, so the tests share one set and parsing a model cannot add its
// own types to it.
const VoxelDefinitions& Types() {
  static const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  return types;
}

std::vector<std::shared_ptr<ModelDefinition>> Houses() {
  return LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt", Types());
}

// What the game needs of every shipped house, however many there are and
// however large: it loads, fits the footprint of one chunk, has a full floor,
// a door to walk in by and a torch that stands against a block.
TEST(HouseModels, EachShippedHouseLoadsWithAFloorADoorAndATorchWithinAChunkFootprint) {
  const auto houses = Houses();
  // An empty list would let the loop below pass without checking anything, so the test stops here.
  ASSERT_FALSE(houses.empty());
  for (const auto& m : houses) {
    SCOPED_TRACE(m->file);
    EXPECT_FALSE(m->cells.empty());
    EXPECT_FALSE(m->torches.empty());
    const int volume = m->sizeX * m->sizeY * m->sizeZ;
    EXPECT_LE(m->sizeX, 16);
    EXPECT_LE(m->sizeZ, 16);
    // Cells are sorted by index and lie inside the box.
    for (std::size_t i = 1; i < m->cells.size(); ++i) EXPECT_LT(m->cells[i - 1].cellIndex, m->cells[i].cellIndex);
    EXPECT_LT(m->cells.back().cellIndex, volume);
    // A full floor, and a door gap two cells high in the front wall.
    std::vector<bool> has(static_cast<std::size_t>(volume), false);
    // Cells the model does not list stay false, so a missing cell and one marked empty both count
    // as free.
    for (const auto& c : m->cells) has[static_cast<std::size_t>(c.cellIndex)] = !c.isEmpty;
    // The lowest layer takes the first sizeX * sizeZ indices. In a 5 by 4 house these are 0 to 19,
    // and each must hold a block.
    for (int i = 0; i < m->sizeX * m->sizeZ; ++i) EXPECT_TRUE(has[static_cast<std::size_t>(i)]);
    bool door = false;
    // The corner columns x = 0 and x = sizeX - 1 are left out, since a gap there would not be a
    // door in the wall. Heights 1 and 2 are the two cells above the floor, and both must be free
    // in the same column.
    for (int x = 1; x + 1 < m->sizeX; ++x)
      door |= !has[static_cast<std::size_t>(m->CellIndexOf({x, 1, 0}))] &&
              !has[static_cast<std::size_t>(m->CellIndexOf({x, 2, 0}))];
    EXPECT_TRUE(door);
    // The torch stands in a free cell against a block.
    for (const auto& t : m->torches) {
      EXPECT_FALSE(has[static_cast<std::size_t>(t.cellIndex)]);
      // The normal points from the block to the torch, so going back along it from the torch's
      // cell reaches the block that holds it.
      EXPECT_TRUE(has[static_cast<std::size_t>(m->CellIndexOf(m->CellPosition(t.cellIndex) - t.normal))]);
    }
  }
}

TEST(ModelLoader, ReadsKeysColoursRotationsEmptyCellsAndOwnTypes) {
  // The size is x, y, z: one layer of two rows, each two characters wide. The rows run along z, so
  // B and M become cells 0 and 1, and the second row gives cells 2 and 3.
  const char* text =
      "name Shed\n"
      "size 2 1 2\n"
      "offset 1 -1 0\n"
      "type Moss opaque color 10 200 10 top 20 220 20 opacity 12\n"
      "key B Brick 255 128 0\n"
      "key M Moss rot 270\n"
      "key . empty\n"
      "key D default\n"
      "layer 0\n"
      "BM  # comment after a row\n"
      ".D\n"
      "torch 0 0 1 1 0 0\n";
  auto m = ParseModel(text, "shed.txt", Types());
  EXPECT_EQ(m->name, "Shed");
  EXPECT_EQ(m->offsetY, -1);
  // The empty and default keys each record a cell, so all four are present. An unlisted '-'
  // records none, which is why a model of only '-' fails below with "no cells".
  ASSERT_EQ(m->cells.size(), 4u);
  EXPECT_EQ(m->cells[0].voxelDefinition->name, "Brick");
  EXPECT_EQ(m->cells[0].color, Color32(255, 128, 0));
  EXPECT_EQ(m->cells[1].voxelDefinition->name, "Moss");
  EXPECT_EQ(m->cells[1].voxelDefinition->opacity, 12);
  EXPECT_EQ(m->cells[1].rotation, 270);
  EXPECT_FALSE(Types().Contains(m->cells[1].voxelDefinition));  // the world registers it when placing
  EXPECT_TRUE(m->cells[2].isEmpty);
  // A default cell is listed and not empty, but names no definition. Code that reads
  // voxelDefinition must allow for null.
  EXPECT_EQ(m->cells[3].voxelDefinition, nullptr);
  EXPECT_EQ(m->types.size(), 2u);
}

TEST(ModelLoader, ErrorsNameTheFileAndTheLine) {
  ASSERT_EQ(Types().Find("NoSuchBlock"), nullptr) << "the unknown type of the cases below became a real one";
  struct Case {
    const char* text;
    // Lines count from 1. An error found only when the text ends, such as a missing layer, carries
    // the number of the last line.
    int line;
    const char* says;
  } cases[] = {
      {"size 2 1 1\nkey B Brick\nlayer 0\nBX\n", 4, "no key for 'X'"},
      {"size 2 1 1\nkey B Brick\nlayer 0\nBBB\n", 4, "has 3 cells, expected 2"},
      {"size 2 1 1\nkey B NoSuchBlock\n", 2, "unknown voxel type 'NoSuchBlock'"},
      {"size 0 1 1\n", 1, "outside 1..64"},
      {"size 1 2 1\nkey B Brick\nlayer 0\nB\n", 4, "layer 1 is missing"},
      {"size 1 1 2\nkey B Brick\nlayer 0\nB\n", 4, "ends after 1 rows"},
      {"size 1 1 1\nkey B Brick\nlayer 0\n-\n", 4, "no cells"},
      {"size 1 1 1\nkey B Brick\nlayer 0\nB\ntorch 0 0 0 1 1 0\n", 5, "one axis direction"},
      {"size 1 1 1\nkey B Brick rot 45\n", 2, "not a quarter turn"},
      {"size 1 1 1\nkey B Brick 300 0 0\n", 2, "outside 0..255"},
      {"size 1 1 1\nroof yes\n", 2, "unknown directive 'roof'"},
      {"size 1 1 1\ntype Brick opaque\n", 2, "already exists"},
      {"layer 0\n", 1, "layer before size"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseModel(c.text, "bad.txt", Types());
      // Reached only when ParseModel returns. Without it, a bad text that parses would pass
      // unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const ModelLoadError& e) {
      EXPECT_EQ(e.file(), "bad.txt");
      EXPECT_EQ(e.line(), c.line);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
      // With a start position of 0, rfind can match only at the beginning, so the message must
      // open with, for example, "bad.txt:4: ".
      EXPECT_EQ(std::string(e.what()).rfind("bad.txt:" + std::to_string(c.line) + ": ", 0), 0u) << e.what();
    }
  }
}

TEST(ModelLoader, MissingFileIsAnErrorNamingIt) {
  try {
    LoadModelFile("/nonexistent/house.txt", Types());
    FAIL();
  } catch (const ModelLoadError& e) {
    EXPECT_NE(std::string(e.what()).find("/nonexistent/house.txt"), std::string::npos);
  }
}

}  // namespace
}  // namespace voxel
