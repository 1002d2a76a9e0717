// The document writer (json_text::Writer, ToJson) against the reference
// writer it replaced (json_text::Append*, ReferenceJson): the saved text must
// not change by a byte, or documents would differ between versions of the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "game/data/json_text.h"
#include "game/data/player_records.h"
#include "game/data/record.h"

namespace {

using namespace tombeck;

// Overloaded on float and double, so the argument's type picks the formatter. The width matters:
// 0.1f widened to double is no longer the double nearest 0.1 and needs many more digits.
std::string Reference(float v) {
  std::string out;
  json_text::AppendFloat(out, v);
  return out;
}
std::string Reference(double v) {
  std::string out;
  json_text::AppendDouble(out, v);
  return out;
}
// A new Writer for each number, so nothing carries over from one value to the next.
std::string Written(float v) {
  json_text::Writer out;
  out.Float(v);
  return out.Take();
}
std::string Written(double v) {
  json_text::Writer out;
  out.Double(v);
  return out.Take();
}

// memcpy moves the bit pattern over without breaking the aliasing rules, which makes denormals and
// NaN payloads reachable from plain integers.
float FromBits(std::uint32_t bits) {
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

// The float cases hold both writers to fixed text, so a change made to both alike still fails. The
// doubles further down are only compared with each other.
TEST(DocumentWriterTest, EdgeFloatsWriteAsTheReferenceDoes) {
  using L = std::numeric_limits<float>;
  struct Case {
    float value;
    const char* text;
  };
  // The shorter notation wins and a tie goes to the plain one: 99999 stays plain, 100000 (six
  // characters) becomes 1e+05 (five), and 0.001 ties with 1e-03 and stays. A plain whole number
  // gets ".0"; an exponent form does not.
  const Case cases[] = {
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {L::denorm_min(), "1e-45"},
      {-L::denorm_min(), "-1e-45"},
      {std::nextafter(L::min(), 0.0f), "1.1754942e-38"},  // the largest denormal
      {L::min(), "1.1754944e-38"},
      {1e-7f, "1e-07"},
      {0.0001f, "1e-04"},
      {0.001f, "0.001"},
      {0.1f, "0.1"},
      {123.456f, "123.456"},
      {10.1908455f, "10.1908455"},  // nine significant digits
      {-10.2437105f, "-10.2437105"},
      {1e21f, "1e+21"},
      {L::max(), "3.4028235e+38"},
      {L::lowest(), "-3.4028235e+38"},
      {16777216.0f, "16777216.0"},
      {99999.0f, "99999.0"},
      {100000.0f, "1e+05"},
      {1e8f, "1e+08"},
      // The edges of the multiples of 1/8 written without to_chars.
      {0.125f, "0.125"},
      {-0.875f, "-0.875"},
      {32767.875f, "32767.875"},
      {-32767.875f, "-32767.875"},
      {32768.0f, "32768.0"},
      {32768.125f, "32768.125"},
      {-32768.5f, "-32768.5"},
      {L::quiet_NaN(), "null"},
      {-L::quiet_NaN(), "null"},
      {L::infinity(), "null"},
      {-L::infinity(), "null"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Reference(c.value), c.text) << "reference, " << c.text;
    EXPECT_EQ(Written(c.value), c.text);
  }

  using D = std::numeric_limits<double>;
  const double doubles[] = {0.0,
                            -0.0,
                            0.1,
                            1.0 / 3.0,
                            2.0,
                            123456789012.0,
                            1e21,
                            1e22,
                            D::max(),
                            D::lowest(),
                            D::denorm_min(),
                            D::min(),
                            0.5,
                            D::quiet_NaN(),
                            D::infinity()};
  // Comparing texts rather than numbers matters here: NaN never equals itself, and -0.0 equals 0.0
  // although the two are written differently.
  for (double d : doubles) EXPECT_EQ(Written(d), Reference(d)) << d;
}

TEST(DocumentWriterTest, EveryEighthNearTheShortcutAndRandomBitsWriteAsTheReferenceDoes) {
  // Every multiple of 1/8 in (-32769, 32769): the whole range written without
  // to_chars, and its border on both sides.
  int mismatches = 0;
  // n counts eighths, from -262152 to 262152. These all lie below 2^24, so both the conversion to
  // float and the division by 8 are exact and no multiple is missed or repeated.
  for (int n = -32769 * 8; n <= 32769 * 8 && mismatches < 5; ++n) {
    const float v = static_cast<float>(n) / 8.0f;
    const std::string want = Reference(v);
    // The comma keeps the count under the same if as the failure. As a separate statement it would
    // count matching values too and end the loop after five numbers.
    if (Written(v) != want) ADD_FAILURE() << n << "/8: " << Written(v) << " != " << want, ++mismatches;
  }
  // Any bit pattern: denormals, huge values, NaNs with payloads.
  std::mt19937 rng(19);
  // The generator's fixed seed gives the same patterns on each run, so a failure can be repeated.
  // The mismatch count carries over from the loop above, so five failures there skip this one.
  for (int i = 0; i < 100000 && mismatches < 5; ++i) {
    const float v = FromBits(static_cast<std::uint32_t>(rng()));
    if (Written(v) != Reference(v)) ADD_FAILURE() << std::hexfloat << v << ": " << Written(v), ++mismatches;
  }
}

TEST(DocumentWriterTest, StringsAndIntsWriteAsTheReferenceDoes) {
  std::string every_byte;
  // Starts at 1 because the zero byte has its own entry below, built with a counted constructor
  // since a C string would end at it. The bytes from 128 up are not valid UTF-8 in this order, and
  // both writers must still agree on them.
  for (int c = 1; c < 256; ++c) every_byte += static_cast<char>(c);
  const std::string texts[] = {"", "plain", every_byte, std::string(1, '\0') + "after nul", "\"\\", "é 漢 😀"};
  for (const auto& text : texts) {
    std::string want;
    json_text::AppendString(want, text);
    json_text::Writer out;
    out.String(text);
    EXPECT_EQ(out.Take(), want);
  }
  // INT_MIN has no positive counterpart in int, so a writer that simply negates would overflow;
  // INT_MIN + 1 is the nearest value that can be negated. 9 and 10 sit on either side of a change
  // in digit count.
  const int ints[] = {0, -1, 1, 9, 10, -10, INT_MAX, INT_MIN, INT_MIN + 1, 1000000000};
  for (int v : ints) {
    std::string want;
    json_text::AppendInt(want, v);
    json_text::Writer out;
    out.Int(v);
    EXPECT_EQ(out.Take(), want);
  }
}

// A random player document: any shape the records allow, numbers drawn from
// the edges, from cell centres and from random bits, strings with escapes.
class RandomDocument {
 public:
  // In a given build the seed alone fixes the document. Draws share one generator, so adding or
  // moving one changes everything drawn after it.
  explicit RandomDocument(std::uint32_t seed) : rng_(seed) {}

  // Info, inventory and builder are filled in about nine of ten documents and appinfor in about
  // half, so filled and unfilled sections both turn up across the seeds.
  PlayerData Make() {
    PlayerData data;
    if (Chance(9)) {
      data.info = std::make_shared<PlayerInfo>();
      data.info->sound = Chance(2);
      data.info->daynight = Chance(2);
      data.info->sensitivity = Double();
    }
    if (Chance(9)) {
      data.inventory = std::make_shared<PlayerInventory>();
      data.inventory->potion = Int();
      data.inventory->experience = Int();
      data.inventory->level = Int();
    }
    if (Chance(9)) data.playerBuilder = Builder();
    if (Chance(5)) {
      data.appinfor = std::make_shared<AppInfor>();
      data.appinfor->version_name = Text();
      data.appinfor->update_message = Text();
      data.appinfor->update_link = Text();
    }
    return data;
  }

 private:
  // Chance(9) holds for the remainders 0 to 8, nine cases in ten; 0 would never hold and 10 always
  // would.
  bool Chance(int in_ten) { return static_cast<int>(rng_() % 10) < in_ten; }
  // Gives 0 to n - 1. n must not be zero, as the remainder would be undefined.
  std::size_t Below(std::size_t n) { return rng_() % n; }

  float Float() {
    static const float kEdges[] = {0.0f,
                                   -0.0f,
                                   std::numeric_limits<float>::denorm_min(),
                                   std::numeric_limits<float>::max(),
                                   std::numeric_limits<float>::lowest(),
                                   std::numeric_limits<float>::quiet_NaN(),
                                   std::numeric_limits<float>::infinity(),
                                   1e-7f,
                                   1e21f,
                                   10.1908455f,
                                   32767.875f,
                                   -32768.0f};
    switch (Below(4)) {
      case 0:
        return kEdges[Below(std::size(kEdges))];
      case 1:
        return FromBits(static_cast<std::uint32_t>(rng_()));
      case 2:
        // Exact eighths from -37500 to 37499.875, so the draws fall on both sides of the 32768
        // border where the shortcut ends.
        return static_cast<float>(static_cast<int>(Below(600000)) - 300000) / 8.0f;
      default:
        return std::uniform_real_distribution<float>(-500.0f, 500.0f)(rng_);
    }
  }
  double Double() {
    // The generator yields 32 bits at a time, so two draws make one double. They are spent even
    // when the result is then a widened float.
    std::uint64_t bits = (std::uint64_t{rng_()} << 32) | rng_();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return Chance(5) ? d : static_cast<double>(Float());
  }
  int Int() {
    static const int kEdges[] = {0, -1, INT_MIN, INT_MAX, 100};
    // The unsigned draw is reinterpreted as int, so about half of the non-edge values are
    // negative.
    return Chance(3) ? kEdges[Below(std::size(kEdges))] : static_cast<int>(rng_());
  }
  std::string Text() {
    static const char* const kPieces[] = {"a", "Cottage", "\"", "\\", "\n", "\x01", "\x1f", "é", "😀", " ", "\t"};
    std::string text;
    // Zero to eleven pieces. Each piece is made of whole characters, so a multi-byte one is never
    // split and the text stays valid UTF-8, which the JSON check at the end of the random test
    // relies on.
    for (std::size_t n = Below(12); n > 0; --n) text += kPieces[Below(std::size(kPieces))];
    return text;
  }
  // Braces fix the evaluation order from left to right, so the three draws land in x, y and z in
  // that order.
  glm::vec3 Vec() { return {Float(), Float(), Float()}; }

  std::shared_ptr<PlayerBuilder> Builder() {
    auto builder = std::make_shared<PlayerBuilder>();
    for (std::size_t n = Below(4); n > 0; --n) {
      if (Chance(2)) {
        // Lists may hold empty entries, which must come out as null in their place, not be
        // dropped.
        builder->modelBuilders.push_back(nullptr);
        continue;
      }
      auto placed = std::make_shared<ModelBuilder>();
      placed->modelPreviewPos = Vec();
      placed->centerPos = Vec();
      placed->xAxis = Float();
      placed->zAxis = Float();
      builder->modelBuilders.push_back(placed);
    }
    if (Chance(7)) {
      builder->modelInFormation = std::make_shared<ModelInformation>();
      builder->modelInFormation->id = Int();
      builder->modelInFormation->name = Text();
      builder->modelInFormation->price = Int();
    }
    // Lists from empty to a few thousand points, so the writer grows its buffer
    // from small and large starting sizes alike.
    const std::size_t points = Chance(2) ? Below(3000) : Below(20);
    for (std::size_t i = 0; i < points; ++i) builder->posBuilder.push_back(Vec());
    for (std::size_t i = Below(50); i > 0; --i) builder->posComplete.push_back(Vec());
    builder->rotationModel = Int();
    builder->numberModel = Int();
    return builder;
  }

  std::mt19937 rng_;
};

TEST(DocumentWriterTest, RandomDocumentsWriteAsTheReferenceDoes) {
  for (std::uint32_t seed = 1; seed <= 150; ++seed) {
    const PlayerData data = RandomDocument(seed).Make();
    const std::string want = ReferenceJson(data);
    const std::string text = ToJson(data);
    if (text != want) {
      // The four-iterator form stops at the shorter text, so if one is a prefix of the other, the
      // position is the shorter length. The excerpt starts up to 20 bytes earlier: a difference at
      // byte 500 shows bytes 480 to 539.
      const auto at = static_cast<std::size_t>(std::mismatch(text.begin(), text.end(), want.begin(), want.end()).first -
                                               text.begin());
      FAIL() << "seed " << seed << ": first difference at byte " << at << ": " << text.substr(at > 20 ? at - 20 : 0, 60)
             << " | reference: " << want.substr(at > 20 ? at - 20 : 0, 60);
    }
    // Two writers can agree on text that is not JSON, so a separate parser has the last word.
    ASSERT_TRUE(nlohmann::json::accept(text)) << "seed " << seed;
  }
}

TEST(DocumentWriterTest, NestedRecordsAppendAfterTextAlreadyWritten) {
  // A record written into a writer that already holds text, as the document
  // writes its nested records, and a writer reused after Take.
  PlayerInventory inventory;
  inventory.potion = -7;
  json_text::Writer out;
  out.Literal("[");
  WriteRecordJson(out, inventory);
  // The caller supplies brackets and commas; a record writes only its own braces and what lies
  // between them.
  out.Char(',');
  WriteRecordJson(out, inventory);
  out.Char(']');
  EXPECT_EQ(out.Take(), R"([{"potion":-7,"experience":0,"level":0},{"potion":-7,"experience":0,"level":0}])");
  // Take must leave the writer empty, or the next value would be appended to the old array.
  EXPECT_EQ(out.size(), 0u);
  out.Bool(false);
  EXPECT_EQ(out.Take(), "false");
}

}  // namespace
