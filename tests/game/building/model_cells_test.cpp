// The cell mapping every placement, pending list and target search shares.
#include "game/building/model_cells.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>

namespace {

// Cells are appended in index order, x fastest, then z, then y, so a cell's index gives its place
// in the box.
voxel::ModelDefinition Box(int sx, int sy, int sz, glm::ivec3 offset = glm::ivec3(0)) {
  voxel::ModelDefinition m;
  m.sizeX = sx;
  m.sizeY = sy;
  m.sizeZ = sz;
  m.offsetX = offset.x;
  m.offsetY = offset.y;
  m.offsetZ = offset.z;
  for (int c = 0; c < sx * sy * sz; ++c) m.cells.push_back({c});
  return m;
}

TEST(ModelCells, MapsTheDocumentedExamples) {
  const auto m = Box(3, 2, 2);
  const glm::vec3 P(10, 6, 20);
  struct Case {
    int rotation, cell;
    glm::vec3 at;
  };
  // In the 3 x 2 x 2 box, cell 4 is x 1, z 1; less the whole-number halves 3 / 2 = 1 and 2 / 2 = 1
  // it lands on P itself. Cell 6 = 3 * 2 starts the second layer.
  const Case cases[] = {
      {0, 0, {9, 6, 19}},    {0, 4, {10, 6, 20}},  {0, 6, {9, 7, 19}},
      {180, 0, {11, 6, 21}}, {360, 0, {9, 6, 19}},  // a full turn places the model unturned
      {90, 0, {9, 6, 21}},                          // corner (-1, -1) turned to (-1, 1)
      {90, 1, {9, 6, 20}},                          // x + 1 turns to z - 1
      {270, 1, {11, 6, 20}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(tombeck::ModelCellPosition(m, c.cell, c.rotation, P), c.at)
        << "rotation " << c.rotation << " cell " << c.cell;
}

TEST(ModelCells, EveryQuarterTurnCoversAFootprintOfTheSameSizeOnWholeCells) {
  // Odd and even sizes are mixed because an even side has no middle cell.
  for (const auto& m : {Box(3, 2, 2), Box(4, 1, 5), Box(5, 2, 4, {1, 2, -3})}) {
    for (int rotation : {0, 90, 180, 270}) {
      const auto cells = tombeck::ModelCellPositions(m, rotation, {0, 0, 0});
      std::set<std::tuple<float, float, float>> distinct;
      glm::vec3 lo(1e9f), hi(-1e9f);
      for (const auto& p : cells) {
        // Exact equality: a turn that left a tiny fraction would fail here.
        EXPECT_EQ(p, glm::round(p));
        distinct.insert({p.x, p.y, p.z});
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
      }
      // Two cells landing on one position would shrink the set.
      EXPECT_EQ(distinct.size(), cells.size());
      const bool quarter = rotation == 90 || rotation == 270;
      // Positions -1 to 1 span three cells, hence the + 1; a quarter turn swaps the two sides.
      EXPECT_EQ(hi.x - lo.x + 1, quarter ? m.sizeZ : m.sizeX) << rotation;
      EXPECT_EQ(hi.z - lo.z + 1, quarter ? m.sizeX : m.sizeZ) << rotation;
      EXPECT_EQ(lo.y, static_cast<float>(m.offsetY));
    }
  }
}

TEST(ModelCells, TextureTurnsOfCellAndHouseRotation) {
  struct Case {
    float cell;
    int house;
    int turns;  // -1: flag byte left alone
  };
  // The two rotations add up: 270 + 90 comes full circle and gives -1 like 0 + 0, while 45 gives
  // 0, not -1.
  const Case cases[] = {{0, 0, -1}, {0, 90, 1}, {90, 90, 2}, {90, 180, 3}, {270, 90, -1}, {45, 0, 0}, {180, 0, 2}};
  for (const auto& c : cases)
    EXPECT_EQ(tombeck::CellTextureQuarterTurns(c.cell, c.house), c.turns) << c.cell << "+" << c.house;
}

}  // namespace
