#pragma once
// How the services read the text values of the remote configuration record:
// surrounding white space never counts, and an absent field (an empty
// string) fails every test, as the record's readers require.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tombeck::config_text {

std::string_view Trim(std::string_view text);
// A 32-bit decimal integer with an optional sign, after trimming; nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view text);
// A finite decimal number ("12.5", "30", "1e2"), after trimming.
std::optional<float> ParseDecimal(std::string_view text);
// The trimmed text is exactly "1".
bool IsOn(std::string_view text);

}  // namespace tombeck::config_text
