#pragma once
// The compact JSON text of the player document, token by token. The writer is
// our own because the format is part of the save: floats in their shortest
// round-trip form as floats (0.1f writes 0.1, not 0.10000000149011612),
// doubles likewise as doubles, and an integral value keeps ".0".
#include <string>
#include <string_view>

namespace tombeck::json_text {

void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);
void AppendInt(std::string& out, int value);
void AppendBool(std::string& out, bool value);
// A quoted JSON string; quote, backslash and control characters escaped.
void AppendString(std::string& out, std::string_view text);

bool IsValidUtf8(std::string_view text);

}  // namespace tombeck::json_text
