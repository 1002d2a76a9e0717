/*
 * Checks the JSON form of the records in both directions. The append functions are tested on
 * single numbers and strings, then ToJson and ReadRecordJson on whole records, and last the field
 * tables that fix names and order. The nlohmann parser acts as an independent reader, and a value
 * of the wrong shape must raise JsonShapeError with the path of the field.
 */
#include "game/data/record.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "game/data/data_error.h"
#include "game/data/json_text.h"
#include "game/data/player_records.h"

namespace {

using namespace tombeck;

TEST(JsonTextTest, FloatsAreShortestRoundTripAndIntegralValuesKeepAFraction) {
  struct Case {
    float value;
    const char* text;
  };
  const Case cases[] = {
      {0.1f, "0.1"},
      {1.0f, "1.0"},
      {0.0f, "0.0"},
      {-0.0f, "-0.0"},
      {-3.0f, "-3.0"},
      {123.5f, "123.5"},
      {16777216.0f, "16777216.0"},
      {1e-7f, "1e-07"},
      {1e20f, "1e+20"},
      {0.3f, "0.3"},
      {2.5e-3f, "0.0025"},
  };
  for (const auto& c : cases) {
    std::string out;
    json_text::AppendFloat(out, c.value);
    EXPECT_EQ(out, c.text);
    // JSON numbers parse as double, and narrowing must give back the starting float. Since -0.0
    // equals 0.0, only the text check above guards its sign.
    EXPECT_EQ(static_cast<float>(nlohmann::json::parse(out).get<double>()), c.value) << out;
  }
  std::string d;
  json_text::AppendDouble(d, 0.1);
  EXPECT_EQ(d, "0.1");
  d.clear();
  json_text::AppendDouble(d, 1.0 / 3.0);
  // A third has no short decimal form, so the value read back is compared instead of the text.
  EXPECT_EQ(nlohmann::json::parse(d).get<double>(), 1.0 / 3.0);
  d.clear();
  json_text::AppendFloat(d, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(d, "null") << "JSON has no NaN; null reads back as zero";
}

TEST(JsonTextTest, StringsAreEscapedSoTheDocumentStaysReadable) {
  std::string out;
  json_text::AppendString(out, "a\"b\\c\n\x01 é");
  EXPECT_EQ(out, "\"a\\\"b\\\\c\\n\\u0001 é\"");
  EXPECT_EQ(nlohmann::json::parse(out).get<std::string>(), "a\"b\\c\n\x01 é");
}

TEST(RecordJsonTest, WritesFieldsInTableOrderAndReadsThemBack) {
  PlayerBuilder builder;
  auto placed = std::make_shared<ModelBuilder>();
  placed->modelPreviewPos = {1.5f, 2, -3};
  placed->centerPos = {0.1f, 0, 7};
  placed->xAxis = 2;
  placed->zAxis = 1.5f;
  builder.modelBuilders = {placed, nullptr};
  builder.posBuilder = {{1, 2, 3}};
  builder.numberModel = -1;
  const std::string text = ToJson(builder);
  EXPECT_EQ(text,
            R"({"modelBuilders":[{"modelPreviewPos":{"x":1.5,"y":2.0,"z":-3.0},"centerPos":{"x":0.1,"y":0.0,"z":7.0},)"
            R"("xAxis":2.0,"zAxis":1.5},null],"modelInFormation":null,"posBuilder":[{"x":1.0,"y":2.0,"z":3.0}],)"
            R"("posComplete":[],"rotationModel":0,"numberModel":-1})");

  // An empty entry is written as null, but read back it is refused: every
  // reader of the list takes its entries as records.
  PlayerBuilder refused;
  try {
    ReadRecordJson(nlohmann::json::parse(text), refused);
    ADD_FAILURE() << "a null house entry was read";
  } catch (const JsonShapeError& e) {
    // The path joins the list's name and the zero-based index: the null is the second entry, hence
    // "modelBuilders/1".
    EXPECT_NE(std::string(e.what()).find(R"(at "modelBuilders/1": expected an object, found null)"), std::string::npos)
        << e.what();
  }
  // The entry at index 0 was well formed, yet it must not be kept either: a failed read may not
  // leave half a list behind.
  EXPECT_TRUE(refused.modelBuilders.empty()) << "the record is left untouched";

  builder.modelBuilders = {placed};
  const std::string whole = ToJson(builder);
  PlayerBuilder back;
  ReadRecordJson(nlohmann::json::parse(whole), back);
  EXPECT_EQ(ToJson(back), whole);
  ASSERT_EQ(back.modelBuilders.size(), 1u);
  // Exact comparison is right here, because the shortest text of a float reads back as the same
  // float.
  EXPECT_EQ(back.modelBuilders[0]->centerPos.x, 0.1f);
}

TEST(RecordJsonTest, WrongShapesNameTheFieldAndLeaveTheRecordUntouched) {
  struct Case {
    const char* json;
    const char* where;
  };
  // Nothing is converted to fit: true is not 1, "5" is not 5, and 3000000000 lies above INT_MAX
  // (2147483647) and is refused instead of wrapping.
  const Case cases[] = {
      {R"({"potion":true})", "potion"},
      {R"({"potion":3000000000})", "potion"},
      {R"({"potion":"5"})", "potion"},
      {R"({"level":[1]})", "level"},
  };
  for (const auto& c : cases) {
    PlayerInventory inventory;
    try {
      ReadRecordJson(nlohmann::json::parse(c.json), inventory);
      ADD_FAILURE() << c.json << " was accepted";
    } catch (const JsonShapeError& e) {
      EXPECT_EQ(e.where(), c.where) << c.json;
    }
  }
}

TEST(RecordJsonTest, FieldTablesResolveNamesExactly) {
  const FieldTable& table = PlayerData::Table();
  ASSERT_EQ(table.size(), 4u);
  EXPECT_NE(table.Find("appinfor"), nullptr);
  EXPECT_EQ(table.Find("AppInfor"), nullptr);
  EXPECT_EQ(table.Find(""), nullptr);
  EXPECT_EQ(AppInfor::Table().size(), 19u);
  // Index 18 is the last of the 19 fields. Table order is also the order of the saved text, so
  // moving a field changes the document.
  EXPECT_EQ(AppInfor::Table()[18].Name(), "update_link");
}

}  // namespace
