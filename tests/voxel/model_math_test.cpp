// The quarter turn that places house cells, turns their offsets and their
// torches' faces: one mapping for float positions and int normals.
#include "voxel/model_math.h"

#include <gtest/gtest.h>

namespace voxel {
namespace {

TEST(ModelMath, TurnQuarterMapsXzToZMinusXForPositionsAndNormalsAlike) {
  struct Case {
    int degrees;
    glm::ivec3 in, out;
  };
  const Case cases[] = {
      {90, {1, 7, 0}, {0, 7, -1}},  {90, {0, 7, 1}, {1, 7, 0}},  {180, {2, 7, 3}, {-2, 7, -3}},
      {270, {2, 7, 3}, {-3, 7, 2}}, {0, {2, 7, 3}, {2, 7, 3}},   {360, {2, 7, 3}, {2, 7, 3}},
      {45, {2, 7, 3}, {2, 7, 3}},   {-90, {2, 7, 3}, {2, 7, 3}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TurnQuarter(c.in, c.degrees), c.out) << c.degrees;
    EXPECT_EQ(TurnQuarter(glm::vec3(c.in) * 0.5f, c.degrees), glm::vec3(c.out) * 0.5f) << c.degrees;
  }
  // Four quarter turns come back.
  glm::vec3 v(1.5f, 2, -3);
  for (int i = 0; i < 4; ++i) v = TurnQuarter(v, 90);
  EXPECT_EQ(v, glm::vec3(1.5f, 2, -3));
}

}  // namespace
}  // namespace voxel
