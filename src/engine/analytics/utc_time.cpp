/*
 * Formats a count of milliseconds since 1970 as UTC text by its own calendar arithmetic, without
 * the C library's date conversion. UtcNow reads the clock and passes it to UtcTimestamp, which
 * splits it into day and time of day and limits it to the years 0000 to 9999.
 */
#include "engine/analytics/utc_time.h"

#include <time.h>

#include <algorithm>
#include <cstdio>

namespace engine::analytics {
namespace {

constexpr std::int64_t kMillisPerDay = 86'400'000;
// 0000-01-01 and 9999-12-31 as days from 1970-01-01.
constexpr std::int64_t kFirstDay = -719'528;
constexpr std::int64_t kLastDay = 2'932'896;

// Rounds down where plain division rounds towards zero: -1 ms falls in day -1, not day 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days from 1970-01-01 to the proleptic Gregorian date (the civil-from-days
// reckoning over 400-year eras).
void CivilFromDays(std::int64_t days, std::int64_t& year, int& month, int& day) {
  // Counts from 1 March of year 0, so that a leap day comes last in its year.
  days += 719'468;
  const std::int64_t era = FloorDiv(days, 146'097);
  const std::int64_t dayOfEra = days - era * 146'097;
  const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146'096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months count from March as 0. Day 0 gives day of year 306 and index 10, which is 1 January;
  // the year then goes up by one to 1970.
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::string UtcTimestamp(std::int64_t millis) {
  std::int64_t days = FloorDiv(millis, kMillisPerDay);
  // Never negative thanks to FloorDiv: -1 ms becomes 1969-12-31T23:59:59.999Z.
  std::int64_t inDay = millis - days * kMillisPerDay;
  if (days < kFirstDay) {
    days = kFirstDay;
    inDay = 0;
  } else if (days > kLastDay) {
    days = kLastDay;
    // The last millisecond of the last day, so a time that is too late still sorts at the end.
    inDay = kMillisPerDay - 1;
  }
  std::int64_t year = 0;
  int month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  const int ms = static_cast<int>(inDay % 1000);
  const int seconds = static_cast<int>(inDay / 1000);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", static_cast<int>(year), month, day,
                seconds / 3600, seconds / 60 % 60, seconds % 60, ms);
  return text;
}

std::string UtcNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  // Seconds kept where milliseconds cannot overflow: far past year 9999 either way.
  const std::int64_t limit = std::int64_t{1} << 50;
  const std::int64_t seconds = std::clamp<std::int64_t>(now.tv_sec, -limit, limit);
  return UtcTimestamp(seconds * 1000 + now.tv_nsec / 1'000'000);
}

}  // namespace engine::analytics
