/*
 * Reads short text values as numbers or an on/off flag, reporting bad input as an empty optional
 * or false instead of throwing. Both number parsers follow one path: Trim, then WithoutPlus, then
 * a conversion that must consume the whole text. The trimmed views point into the caller's
 * characters, which must outlive them.
 */
#include "game/services/config_text.h"

#include <charconv>
#include <cmath>

#include "engine/compat/compat.h"

namespace tombeck::config_text {
namespace {
// Lists the characters itself because std::isspace depends on the C locale and is undefined for
// negative char values.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// from_chars refuses a leading '+', which a decimal text may carry.
std::string_view WithoutPlus(std::string_view t) {
  // Looking at the second character keeps the plus in "+-5", so that text is refused rather than
  // read as -5.
  if (t.size() > 1 && t.front() == '+' && t[1] != '-' && t[1] != '+') t.remove_prefix(1);
  return t;
}
}  // namespace

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  const std::string_view t = WithoutPlus(Trim(text));
  if (t.empty()) return std::nullopt;
  std::int32_t value = 0;
  const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value, 10);
  // "2147483648" overflows and sets ec, while "12a" stops before the letter and fails the end
  // test.
  if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
  return value;
}

std::optional<float> ParseDecimal(std::string_view text) {
  const std::string_view t = WithoutPlus(Trim(text));
  if (t.empty()) return std::nullopt;
  // Only digits, one sign, a point and an exponent: from_chars would also take "inf" and "nan".
  for (char c : t)
    if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E')) return std::nullopt;
  float value = 0;
  const auto [end, ec] = engine::compat::FromChars(t.data(), t.data() + t.size(), value);
  // "1-2" passes the character filter above but stops after the 1, so the end test refuses it.
  if (ec != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

bool IsOn(std::string_view text) { return Trim(text) == "1"; }

}  // namespace tombeck::config_text
