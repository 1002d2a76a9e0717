/*
 * Turns numbers and strings into JSON text, in a form that appends to a std::string and a form
 * that writes through a raw pointer. Both take their digits for real numbers from ShortestText and
 * must give the same characters, so a change to escaping or number format has to be made in both.
 * Pointer code checks no bounds: Writer gets enough space from Room first, the text is written,
 * and Advance records its end. UTF-8 validation stands apart and is not called by the writers.
 */
#include "game/data/json_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "engine/compat/compat.h"

namespace tombeck::json_text {
namespace {

// JSON has no NaN or infinity; null reads back as the field's zero value, so a
// stray non-finite coordinate cannot make the whole document unreadable.
template <class F>
void AppendReal(std::string& out, F value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char buffer[kMaxRealChars];
  std::string_view text(buffer, static_cast<std::size_t>(ShortestText(buffer, value) - buffer));
  out += text;
  // Keeps whole values recognizable as reals: 5 becomes 5.0, while 0.5 and 1e+20 already contain a
  // point or an exponent.
  if (text.find_first_of(".e") == std::string_view::npos) out += ".0";
}

template <class F>
char* PutReal(char* at, F value) {
  if (!std::isfinite(value)) return PutLiteral(at, "null");
  char* end = ShortestText(at, value);
  // Same rule as AppendReal, scanning the characters just written. The two added at most are why
  // kMaxNumberChars exceeds kMaxRealChars by 2.
  for (const char* c = at; c != end; ++c)
    if (*c == '.' || *c == 'e') return end;
  return PutLiteral(end, ".0");
}

}  // namespace

// The one place floats become text: the web build's library has no float
// to_chars, and engine::compat stands in for it there.
char* ShortestText(char* at, float value) { return engine::compat::ToChars(at, at + kMaxRealChars, value).ptr; }
char* ShortestText(char* at, double value) { return engine::compat::ToChars(at, at + kMaxRealChars, value).ptr; }

void AppendFloat(std::string& out, float value) { AppendReal(out, value); }
void AppendDouble(std::string& out, double value) { AppendReal(out, value); }

void AppendInt(std::string& out, int value) {
  // The longest int, -2147483648, takes 11 characters, so the conversion cannot run out of room.
  char buffer[16];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

char* PutFloatSlow(char* at, float value) { return PutReal(at, value); }

char* PutDouble(char* at, double value) { return PutReal(at, value); }

char* PutInt(char* at, int value) { return std::to_chars(at, at + kMaxNumberChars, value).ptr; }

void Writer::String(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  // The worst case: every character written as \u00XX.
  char* at = Room(text.size() * 6 + 2);
  *at++ = '"';
  for (char c : text) {
    // Plain char may be signed, which would make UTF-8 bytes from 0x80 up negative and send them
    // to the escapes. As unsigned they are copied through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && c != '"' && c != '\\') {
      *at++ = c;
      continue;
    }
    *at++ = '\\';
    switch (c) {
      case '"':
        *at++ = '"';
        break;
      case '\\':
        *at++ = '\\';
        break;
      case '\b':
        *at++ = 'b';
        break;
      case '\f':
        *at++ = 'f';
        break;
      case '\n':
        *at++ = 'n';
        break;
      case '\r':
        *at++ = 'r';
        break;
      case '\t':
        *at++ = 't';
        break;
      default:
        at = PutLiteral(at, "u00");
        *at++ = kHex[byte >> 4];
        *at++ = kHex[byte & 0xF];
    }
  }
  *at++ = '"';
  Advance(at);
}

std::string Writer::Take() {
  // Cuts off the spare room past size_, which is not part of the text.
  text_.resize(size_);
  std::string text = std::move(text_);
  // A moved-from string has unspecified contents. Clearing it and zeroing size_ makes the next
  // Room start from a known empty buffer.
  text_.clear();
  size_ = 0;
  return text;
}

// Doubling keeps the total copying proportional to the text. With 1000 of 1024 characters used and
// 100 more wanted, the choice is among 1100, 2048 and 1024, so the room becomes 2048.
void Writer::Grow(std::size_t bytes) { text_.resize(std::max({size_ + bytes, text_.size() * 2, std::size_t{1024}})); }

void AppendBool(std::string& out, bool value) { out += value ? "true" : "false"; }

void AppendString(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "\\u00";
          out += kHex[(c >> 4) & 0xF];
          out += kHex[c & 0xF];
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    int extra;
    std::uint32_t code;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xE0) == 0xC0) {
      extra = 1, code = byte & 0x1F;
    } else if ((byte & 0xF0) == 0xE0) {
      extra = 2, code = byte & 0x0F;
    } else if ((byte & 0xF8) == 0xF0) {
      extra = 3, code = byte & 0x07;
    } else {
      return false;
    }
    // The last continuation byte, at i + extra, must lie inside the text; a sequence cut off at
    // the end is refused before it is read.
    if (i + static_cast<std::size_t>(extra) >= text.size()) return false;
    for (int k = 1; k <= extra; ++k) {
      auto next = static_cast<std::uint8_t>(text[i + static_cast<std::size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, then 0x82, then 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr std::uint32_t kMin[] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms, such as C0 AF, which decodes to 0x2F although two bytes must encode
    // at least 0x80, as well as surrogates and codes past 0x10FFFF.
    if (code < kMin[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
}

}  // namespace tombeck::json_text
