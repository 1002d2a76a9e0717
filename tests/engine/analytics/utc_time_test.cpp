/*
 * Checks the text made from milliseconds since 1970, first against exact strings and then on the
 * live clock, where only the shape is known. Times outside years 0000 to 9999 take the nearest end
 * of that range, so the text keeps its width.
 */
#include "engine/analytics/utc_time.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// For -1 the day must round down: truncating toward zero would stay on 1970-01-01 with a negative
// time of day.
TEST(UtcTimestampTest, EveryClockGivesWellFormedText) {
  constexpr std::int64_t kDay = 86'400'000;
  const struct {
    std::int64_t millis;
    const char* text;
  } cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {-1, "1969-12-31T23:59:59.999Z"},
      {-315'619'199'048, "1960-01-01T00:00:00.952Z"},  // a clock set before 1970
      {951'782'400'000, "2000-02-29T00:00:00.000Z"},
      {1'799'002'113'042, "2027-01-03T18:48:33.042Z"},
      {9'223'372'800'000, "2262-04-12T00:00:00.000Z"},  // the nanosecond clock ends on 2262-04-11
      {-62'167'219'200'000, "0000-01-01T00:00:00.000Z"},
      {-62'167'219'200'000 - kDay, "0000-01-01T00:00:00.000Z"},  // kept to four-digit years
      {253'402'300'799'999, "9999-12-31T23:59:59.999Z"},
      {253'402'300'799'999 + 50 * kDay, "9999-12-31T23:59:59.999Z"},
      {INT64_MIN, "0000-01-01T00:00:00.000Z"},
      {INT64_MAX, "9999-12-31T23:59:59.999Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(engine::analytics::UtcTimestamp(c.millis), c.text) << c.millis;
}

TEST(UtcTimestampTest, NowHasTheShapeOfATimestamp) {
  const std::string now = engine::analytics::UtcNow();
  // An ASSERT, because the lines below index into the text.
  ASSERT_EQ(now.size(), 24u) << now;
  EXPECT_EQ(now[4], '-');
  EXPECT_EQ(now[10], 'T');
  EXPECT_EQ(now.back(), 'Z');
}

}  // namespace
