#pragma once
// The compact JSON text of the player document, token by token. The writer is
// our own because the format is part of the save: floats in their shortest
// round-trip form as floats (0.1f writes 0.1, not 0.10000000149011612),
// doubles likewise as doubles, and an integral value keeps ".0".
//
// Two writers produce that text byte for byte. Writer is the one the game
// uses: it writes into a buffer it grows ahead of the text, copies literals
// whole and writes the common floats (multiples of 1/8, as build points are)
// without a float-to-text conversion. The Append* functions are the first
// writer, a token at a time onto a std::string; they stay as the reference the
// Writer is compared with in the tests and the fuzzer and measured against in
// bench/.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace tombeck::json_text {

// The shortest text that reads back as exactly `value` (std::to_chars without
// a format), no NUL. Both writers call float to_chars here and nowhere else:
// a platform whose library lacks it replaces these two. `at` must have room for
// kMaxRealChars characters.
inline constexpr std::size_t kMaxRealChars = 32;
char* ShortestText(char* at, float value);
char* ShortestText(char* at, double value);

void AppendFloat(std::string& out, float value);
void AppendDouble(std::string& out, double value);
void AppendInt(std::string& out, int value);
void AppendBool(std::string& out, bool value);
// A quoted JSON string; quote, backslash and control characters escaped.
void AppendString(std::string& out, std::string_view text);

bool IsValidUtf8(std::string_view text);

// The most characters one number takes: a float or double with its ".0", or
// "null", or an int with its sign.
inline constexpr std::size_t kMaxNumberChars = kMaxRealChars + 2;

// Writes a number at `at` and returns the end. Room: kMaxNumberChars.
inline char* PutFloat(char* at, float value);
char* PutDouble(char* at, double value);
char* PutInt(char* at, int value);
// PutFloat for the values its shortcut leaves to ShortestText.
char* PutFloatSlow(char* at, float value);

// Copies a string literal (without its NUL) and returns the end.
template <std::size_t N>
inline char* PutLiteral(char* at, const char (&text)[N]) {
  std::memcpy(at, text, N - 1);
  return at + (N - 1);
}

namespace detail {
// The decimals of k/8, padded to four bytes so one copy writes any of them.
inline constexpr char kEighths[8][4] = {"0", "125", "25", "375", "5", "625", "75", "875"};
inline constexpr unsigned char kEighthsLength[8] = {1, 3, 2, 3, 1, 3, 2, 3};

// The digits of 0 to 999, three bytes and their count in the fourth, so a
// whole part below 1000 (every coordinate near the world's centre) is one copy.
struct SmallNumbers {
  char text[1000][4];
  constexpr SmallNumbers() : text{} {
    for (int v = 0; v < 1000; ++v) {
      const int digits = v < 10 ? 1 : v < 100 ? 2 : 3;
      for (int d = digits - 1, rest = v; d >= 0; --d, rest /= 10) text[v][d] = static_cast<char>('0' + rest % 10);
      text[v][3] = static_cast<char>(digits);
    }
  }
};
inline constexpr SmallNumbers kSmallNumbers;
}  // namespace detail

inline char* PutFloat(char* at, float value) {
  // Multiples of 1/8 below 2^15 in magnitude (build points are cell centres,
  // n + 0.5) are exact in at most three decimals, and that text is also their
  // shortest round-trip form: a float's spacing there is at most 2^-9, finer
  // than the 0.005 to the nearest decimal with fewer digits, and at these
  // lengths fixed notation is never longer than the exponent form. The sign is
  // taken apart so -0 keeps it. Everything else (NaN fails the first test)
  // goes the slow way.
  const float eighths = value * 8.0f;
  if (!(value < 32768.0f && value > -32768.0f)) return PutFloatSlow(at, value);
  const int n = static_cast<int>(eighths);
  if (static_cast<float>(n) != eighths) return PutFloatSlow(at, value);
  unsigned magnitude = static_cast<unsigned>(n);
  if (std::signbit(value)) {
    *at++ = '-';
    magnitude = static_cast<unsigned>(-n);
  }
  const unsigned whole = magnitude >> 3;  // below 32768: at most five digits
  if (whole < 1000) {
    const char* text = detail::kSmallNumbers.text[whole];
    std::memcpy(at, text, 4);
    at += text[3];
  } else {
    at = std::to_chars(at, at + 5, whole).ptr;
  }
  *at++ = '.';
  std::memcpy(at, detail::kEighths[magnitude & 7], 4);
  return at + detail::kEighthsLength[magnitude & 7];
}

// The document's text, appended through raw room: Room(n) hands out space for
// at least n characters at the end of the text, Advance(end) keeps what was
// written up to `end`. Room invalidates earlier pointers.
class Writer {
 public:
  Writer() = default;

  char* Room(std::size_t bytes) {
    if (text_.size() - size_ < bytes) Grow(bytes);
    return text_.data() + size_;
  }
  void Advance(char* end) { size_ = static_cast<std::size_t>(end - text_.data()); }

  void Char(char c) { *Room(1) = c, ++size_; }
  void Literal(std::string_view text) {
    char* at = Room(text.size());
    std::memcpy(at, text.data(), text.size());
    size_ += text.size();
  }
  void Float(float value) { Advance(PutFloat(Room(kMaxNumberChars), value)); }
  void Double(double value) { Advance(PutDouble(Room(kMaxNumberChars), value)); }
  void Int(int value) { Advance(PutInt(Room(kMaxNumberChars), value)); }
  void Bool(bool value) { Literal(value ? std::string_view("true") : std::string_view("false")); }
  // Quoted and escaped as AppendString does.
  void String(std::string_view text);

  std::size_t size() const { return size_; }
  std::string_view text() const { return {text_.data(), size_}; }
  // The text written; the writer is empty afterwards.
  std::string Take();
  // Empties the writer but keeps its room, for the next text.
  void Clear() { size_ = 0; }

 private:
  void Grow(std::size_t bytes);

  std::string text_;  // its size is the room; the text is the first size_ characters
  std::size_t size_ = 0;
};

}  // namespace tombeck::json_text
