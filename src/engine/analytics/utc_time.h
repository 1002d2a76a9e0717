#pragma once
// Event times as ISO 8601 text in UTC with milliseconds,
// "2027-01-03T18:55:13.042Z", for any clock the system may report: before
// 1970 as well as after, and past 2262, where a count of nanoseconds in 64
// bits (the standard clock's) runs out.
#include <cstdint>
#include <string>

namespace engine::analytics {

// `millis` milliseconds from 1970-01-01T00:00:00Z (negative: before). Years
// are kept to 0000–9999, the four digits the format has: a clock beyond them
// is reported at the nearest end.
std::string UtcTimestamp(std::int64_t millis);
// The system's clock now, read without the standard clock's nanosecond range.
std::string UtcNow();

}  // namespace engine::analytics
