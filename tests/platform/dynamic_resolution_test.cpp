// The world pass's scale against frame times, without a GPU: frames are fed
// in by hand.
#include "platform/render/dynamic_resolution.h"

#include <gtest/gtest.h>

namespace {

using platform::DynamicResolution;

float Feed(DynamicResolution& d, double ms, int frames) {
  for (int i = 0; i < frames; ++i) d.Update(ms);
  return d.scale();
}

TEST(DynamicResolutionTest, StepsDownToHalfWhileFramesMissAndBackUpWithRoom) {
  DynamicResolution d;
  EXPECT_FLOAT_EQ(Feed(d, 16.0, 600), 1.0f) << "frames that fit keep the full size";
  EXPECT_LT(Feed(d, 30.0, 24), 1.0f) << "missed frames lower the scale within half a second";
  EXPECT_FLOAT_EQ(Feed(d, 60.0, 600), DynamicResolution::kMinScale) << "never below half a side";
  EXPECT_FLOAT_EQ(Feed(d, 200.0, 600), DynamicResolution::kMinScale);
  EXPECT_FLOAT_EQ(Feed(d, 8.0, 600), 1.0f) << "frames with room bring it back to the full size";
  EXPECT_FLOAT_EQ(Feed(d, 8.0, 600), 1.0f) << "and never above";
}

// Under vsync a frame that fits takes the budget exactly: a step up is tried
// after a while, taken back when frames miss again, and tried less often.
TEST(DynamicResolutionTest, AtTheBudgetAStepUpIsTriedAndTakenBackWhenItMisses) {
  DynamicResolution d;
  Feed(d, 40.0, 48);
  const float low = d.scale();
  ASSERT_LT(low, 1.0f);
  EXPECT_FLOAT_EQ(Feed(d, 16.7, 60), low) << "no try before two seconds at the budget";
  const float tried = Feed(d, 16.7, 100);
  EXPECT_GT(tried, low);
  EXPECT_LE(Feed(d, 25.0, 24), low) << "the try missed: back down";
  const float after = Feed(d, 16.7, 12);
  EXPECT_FLOAT_EQ(Feed(d, 16.7, 200), after) << "the next try waits longer";
  EXPECT_GT(Feed(d, 16.7, 100), after);
  d.Reset();
  EXPECT_FLOAT_EQ(d.scale(), 1.0f);
}

}  // namespace
