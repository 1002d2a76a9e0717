// The browser build's stand-ins for the float conversions its library lacks,
// held to the desktop library's answers.
#include "engine/compat/compat.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>

namespace {

// Reads the text with both converters and compares the error, the number of characters consumed
// and, on success, the value. The consumed length matters for partial reads: "12abc" stops after 2
// characters and "1e+" after 1, as an exponent without digits is not part of the number.
template <class T>
void ExpectSameReading(const std::string& text) {
  T ours = T(-7), theirs = T(-7);
  const char* first = text.data();
  const char* last = first + text.size();
  const auto a = engine::compat::PortableFromChars(first, last, ours);
  const auto b = std::from_chars(first, last, theirs);
  EXPECT_EQ(a.ec, b.ec) << '"' << text << '"';
  EXPECT_EQ(a.ptr - first, b.ptr - first) << '"' << text << '"';
  if (b.ec == std::errc()) {
    // NaN is unequal to itself, so it needs its own check.
    if (std::isnan(theirs))
      EXPECT_TRUE(std::isnan(ours)) << text;
    else
      EXPECT_EQ(ours, theirs) << '"' << text << '"';
    // -0 compares equal to 0, so the sign has to be checked separately.
    EXPECT_EQ(std::signbit(ours), std::signbit(theirs)) << '"' << text << '"';
  }
}

TEST(CompatFromChars, ReadsWhatTheStandardReadsAndRefusesWhatItRefuses) {
  const char* cases[] = {
      "0",      "-0",
      "1.5",    "-2.25e3",
      "1e-5",   "3.4028234e38",
      "1e39",   "1e400",
      "0x1A",   "-0x1",
      "+1",     " 1",
      "",       "-",
      ".5",     "5.",
      "1e",     "1e+",
      "inf",    "-infinity",
      "nan",    "12abc",
      "1..2",   "e5",
      "0.1e-2", "123456789012345678901234567890",
  };
  // Each text is read at both widths because the range differs: 1e39 overflows a float but fits a
  // double, while 1e400 overflows both. The standard reader takes no leading plus sign or space,
  // and reads "0x1A" as 0, stopping at the x.
  for (const char* text : cases) {
    ExpectSameReading<float>(text);
    ExpectSameReading<double>(text);
  }
}

TEST(CompatToChars, WritesTheFewestDigitsThatReadBack) {
  const double doubles[] = {0.0, -0.0, 0.1, 1.0 / 3, 100.0, 1e20, 5e-324, 1.7976931348623157e308, -2.5};
  for (double v : doubles) {
    char buffer[64];
    const auto r = engine::compat::PortableToChars(buffer, buffer + sizeof buffer, v);
    ASSERT_EQ(r.ec, std::errc());
    // The writer adds no terminating null; the returned pointer marks the end of the text.
    const std::string text(buffer, r.ptr);
    EXPECT_EQ(std::strtod(text.c_str(), nullptr), v) << text;
    char theirs[64];
    const auto t = std::to_chars(theirs, theirs + sizeof theirs, v, std::chars_format::scientific);
    // As many significant digits as the standard's shortest form.
    auto digits = [](std::string s) {
      // Drops the exponent, so 1e+20 counts as one digit and not three.
      s = s.substr(0, s.find_first_of("eE"));
      int n = 0;
      bool leading = true;
      for (char c : s) {
        if (c < '0' || c > '9') continue;
        if (c != '0') leading = false;
        // Zeros before the first other digit do not count, those after it do: "0.1" has 1 digit,
        // "100" has 3, and zero itself has 0.
        n += !leading;
      }
      return n;
    };
    EXPECT_EQ(digits(text), digits(std::string(theirs, t.ptr))) << text;
  }
  const float floats[] = {0.1f, 3.4028235e38f, 1e-45f, 16777216.0f};
  for (float v : floats) {
    char buffer[64];
    const auto r = engine::compat::PortableToChars(buffer, buffer + sizeof buffer, v);
    // Reads back as a float, not a double: "0.1" is enough to identify 0.1f, but as a double it is
    // a different number.
    EXPECT_EQ(std::strtof(std::string(buffer, r.ptr).c_str(), nullptr), v) << std::string(buffer, r.ptr);
  }
  // Three bytes cannot hold the digits of 1/3, so the writer must report the lack of room.
  char tiny[3];
  EXPECT_EQ(engine::compat::PortableToChars(tiny, tiny + sizeof tiny, 1.0 / 3).ec, std::errc::value_too_large);
}

TEST(CompatThreeWay, OrdersStringsAsTheirComparison) {
  EXPECT_TRUE(engine::compat::ThreeWay(std::string("abc"), std::string("abd")) < 0);
  // The first differing character decides, not the length.
  EXPECT_TRUE(engine::compat::ThreeWay(std::string("b"), std::string("abc")) > 0);
  EXPECT_TRUE(engine::compat::ThreeWay(std::string(""), std::string("")) == 0);
  EXPECT_TRUE(engine::compat::ThreeWay(2, 1) > 0);
}

TEST(CompatBitCast, GivesTheStandardsBitsBothWays) {
  // Includes negative zero, a subnormal (1e-40f) and infinity, whose bit patterns a conversion by
  // value could easily lose.
  for (const float f : {0.0f, -0.0f, 1.0f, -2.5f, 1e-40f, 3.4e38f, INFINITY}) {
    SCOPED_TRACE(f);
    const auto bits = engine::compat::PortableBitCast<std::uint32_t>(f);
    EXPECT_EQ(bits, std::bit_cast<std::uint32_t>(f));
    EXPECT_EQ(engine::compat::BitCast<std::uint32_t>(f), bits);
    // The round trip is compared as bits, since 0.0f and -0.0f would pass as equal floats.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(engine::compat::PortableBitCast<float>(bits)), bits);
  }
  // A fixed value, independent of std::bit_cast: 1.0f has sign 0, exponent 127 and an empty
  // fraction, and 127 shifted left by 23 is 0x3f800000.
  EXPECT_EQ(engine::compat::PortableBitCast<std::uint32_t>(1.0f), 0x3f800000u);
}

}  // namespace
