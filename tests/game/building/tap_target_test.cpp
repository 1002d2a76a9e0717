// The tap target search: reach, the cone, behind the camera, and the rule by
// which a later candidate replaces the first.
#include "game/building/tap_target.h"

#include <gtest/gtest.h>

namespace {

using tombeck::FindTapTarget;
using tombeck::TapTargetQuery;

// Camera at the origin looking along +z; the tap ray leaves it straight ahead.
TapTargetQuery Ahead() {
  TapTargetQuery q;
  q.rayOrigin = {0, 0, 0};
  q.rayDirection = {0, 0, 1};
  q.cameraPosition = {0, 0, 0};
  q.cameraForward = {0, 0, 1};
  q.camPos = {0, 0, 0};
  return q;
}

TEST(TapTarget, ReachIsStrictlyBelowOneHundred) {
  EXPECT_TRUE(tombeck::WithinBuildReach({0, 0, 0}, {99.9f, 0, 0}));
  EXPECT_FALSE(tombeck::WithinBuildReach({0, 0, 0}, {100, 0, 0}));
  EXPECT_FALSE(tombeck::WithinBuildReach({0, 0, 0}, {0, 60, 80}));
}

TEST(TapTarget, ConeOfTenDegrees) {
  // tan(10 deg) * 10 = 1.763: inside at 1.7 off the axis, outside at 1.8.
  const auto inside = FindTapTarget(Ahead(), {{1.7f, 0, 10}});
  ASSERT_TRUE(inside.target);
  EXPECT_TRUE(inside.anyCandidate);
  const auto outside = FindTapTarget(Ahead(), {{1.8f, 0, 10}});
  EXPECT_FALSE(outside.target);
  EXPECT_FALSE(outside.anyCandidate);
}

TEST(TapTarget, BehindTheCameraIsNeverATarget) {
  // The ray points backwards and the cell lies on it, but the camera looks ahead.
  TapTargetQuery q = Ahead();
  q.rayDirection = {0, 0, -1};
  EXPECT_FALSE(FindTapTarget(q, {{0, 0, -5}}).target);
  EXPECT_FALSE(FindTapTarget(q, {{0, 0, -5}}).anyCandidate);
}

TEST(TapTarget, FirstCandidateUnlessALaterOneIsCloserToTheRayAndToCamPos) {
  struct Case {
    const char* what;
    std::vector<glm::vec3> pending;
    glm::vec3 expected;
  };
  const Case cases[] = {
      {"later one closer to ray and camPos wins", {{0.8f, 0, 10}, {0.2f, 0, 5}}, {0.2f, 0, 5}},
      {"later one farther from camPos loses", {{0.8f, 0, 5}, {0.2f, 0, 10}}, {0.8f, 0, 5}},
      {"later one no closer to the ray loses", {{0.2f, 0, 10}, {0.5f, 0, 5}}, {0.2f, 0, 10}},
      {"first farther than 1 from the ray: a closer later one must be within 1",
       {{1.5f, 0, 10}, {1.2f, 0, 9}},
       {1.5f, 0, 10}},
      {"first farther than 1, later one within 1 and nearer wins", {{1.5f, 0, 10}, {0.9f, 0, 9}}, {0.9f, 0, 9}},
      // The bar stays the first candidate's distance: the third beats the
      // first (0.5 < 0.8) though not the second's 0.1, and is nearer camPos.
      {"the bar is the first candidate's distance", {{0.8f, 0, 10}, {0.1f, 0, 8}, {0.5f, 0, 6}}, {0.5f, 0, 6}},
  };
  for (const auto& c : cases) {
    const auto r = FindTapTarget(Ahead(), c.pending);
    ASSERT_TRUE(r.target) << c.what;
    EXPECT_EQ(*r.target, c.expected) << c.what;
  }
}

TEST(TapTarget, NoPendingCellsNoTarget) {
  const auto r = FindTapTarget(Ahead(), {});
  EXPECT_FALSE(r.target);
  EXPECT_FALSE(r.anyCandidate);
}

}  // namespace
