// Damaged saved data met at start-up: the game names the damage and where it
// is in one line, keeps what it cannot read, and starts.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "game/data/data_base_model.h"
#include "game/data/data_path.h"
#include "hardening/boot_fixture.h"

namespace hardening {
namespace {

using tombeck::DataBaseModel;
using tombeck::DataPath;

// A valid document whose only oddity is its size, so the refusal expected of it is the one about
// bytes. Point 1234 is {"x":234.5,"y":5.0,"z":1.0}: x runs through 0.5 to 999.5 and z goes up by
// one every 1000 points. A point takes at least 25 characters, which puts the text above 25 MB.
std::string MillionPoints() {
  std::string text = R"({"info":{"sound":true},"inventory":{"potion":5,"level":1},"playerBuilder":{"posBuilder":[)";
  for (int i = 0; i < 1000000; ++i) {
    if (i) text += ',';
    text += R"({"x":)" + std::to_string(i % 1000) + R"(.5,"y":5.0,"z":)" + std::to_string(i / 1000) + ".0}";
  }
  return text + "]}}";
}

// Nested(2) gives {"info":[[]]}. The brackets balance, so the text is well-formed JSON at any
// depth and the error is expected at "info", not as a parse error.
std::string Nested(int depth) { return R"({"info":)" + std::string(depth, '[') + std::string(depth, ']') + "}"; }

// A document the game wrote: every record present.
const std::string kSavedDocument =
    R"({"info":{"sound":true,"daynight":true,"notification":true,"sensitivity":1.0,"removeads":false},)"
    R"("inventory":{"potion":250,"experience":80,"level":3},"playerBuilder":{"modelBuilders":[],)"
    R"("modelInFormation":{"id":0,"name":"not_have","price":0,"reward_gold":0,"reward_exp":0},)"
    R"("posBuilder":[],"posComplete":[],"rotationModel":0,"numberModel":0},"appinfor":null})";

// gtest makes a new fixture, and with it a new data folder, for each test. The cases looped over
// inside one test share that folder.
class DamagedSaveTest : public BootFixture {};

// All cases run on one data folder, so each start finds the texts kept by the earlier ones and
// must choose a key that is still free. Every round overwrites the player document with damaged
// text, launches, quits and then reads the store directly.
TEST_F(DamagedSaveTest, AnUnreadableDocumentIsNamedInOneLineKeptAsideAndTheGameStarts) {
  struct Case {
    const char* what;
    // Owned strings, since some texts are built at run time and a pointer into them would dangle.
    std::string stored;
    const char* named;  // in the error line: what is wrong, and where
  };
  // Order matters for the first entry: its text lands under the key without a number, and the last
  // check of this test compares against it.
  const std::vector<Case> cases = {
      {"empty", "", "unexpected end of input"},
      {"truncated", kSavedDocument.substr(0, kSavedDocument.size() / 2), "parse error"},
      {"not JSON", "TOMBECK SAVE v1\n\x01\x02", "parse error"},
      {"an array for the settings", R"({"info":[true,true]})", R"(at "info")"},
      {"a string for the gold", R"({"inventory":{"potion":"lots","level":1}})", R"(at "inventory/potion")"},
      {"1e300 gold", R"({"inventory":{"potion":1e300,"level":1}})", R"(at "inventory/potion")"},
      {"negative gold", R"({"inventory":{"potion":-50,"level":1}})", R"(at "inventory/potion": -50 is negative)"},
      {"negative level", R"({"inventory":{"potion":5,"level":-3}})", R"(at "inventory/level": -3 is negative)"},
      {"a coordinate beyond float", R"({"playerBuilder":{"posBuilder":[{"x":1e39}]}})",
       R"(at "playerBuilder/posBuilder/0/x")"},
      {"a posBuilder of a million points", MillionPoints(), "bytes, more than the"},
      {"arrays nested 100000 deep", Nested(100000), R"(at "info")"},
      {"a cell coordinate of 3e38", R"({"playerBuilder":{"posComplete":[{"x":1.0,"y":3e38,"z":0.0}]}})",
       R"(at "playerBuilder/posComplete/0/y": )"},
      {"a house centre of -3e38", R"({"playerBuilder":{"modelBuilders":[{"centerPos":{"x":-3e38,"y":0.0,"z":0.0}}]}})",
       R"(at "playerBuilder/modelBuilders/0/x": )"},
      {"a rotation of INT_MIN", R"({"playerBuilder":{"rotationModel":-2147483648}})",
       R"(at "playerBuilder/rotationModel": -2147483648 is not 0, 90, 180 or 270)"},
      {"an empty house in the list, cells pending",
       R"({"playerBuilder":{"modelBuilders":[null],"posBuilder":[{"x":1.0,"y":2.0,"z":3.0}],"numberModel":0}})",
       R"(at "playerBuilder/modelBuilders/0": expected an object, found null)"},
      {"a number for a house", R"({"playerBuilder":{"modelBuilders":[{"xAxis":1.0},7]}})",
       R"(at "playerBuilder/modelBuilders/1": expected an object, found number)"},
  };
  int kept = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRaw(DataPath::DataKey, c.stored);
    ASSERT_TRUE(Launch(false)) << "the game did not reach the start screen";
    const auto errors = Errors();
    // The message after << is built only when the check fails. With one line ruled out, a
    // non-empty list has at least two, so errors[1] exists there.
    ASSERT_EQ(errors.size(), 1u) << (errors.empty() ? "no error line" : errors[1].substr(0, 200));
    EXPECT_NE(errors[0].find("DataPlayer: the stored player document cannot be read"), std::string::npos)
        << errors[0].substr(0, 300);
    EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0].substr(0, 300);
    // The test of kept++ sees the old value and the text after it the new one: the first case
    // expects the bare key, the second ".2", the sixteenth and last ".16".
    const std::string key = DataBaseModel::kUnreadableKey + (kept++ ? "." + std::to_string(kept) : "");
    // The closing quote is part of the search, so the bare key does not match a line that names a
    // numbered one.
    EXPECT_NE(errors[0].find("kept as \"" + key + "\""), std::string::npos) << errors[0].substr(0, 300);
    Quit();
    // EXPECT_TRUE prints only the expression on a mismatch, where EXPECT_EQ would print both
    // texts, megabytes of them for the million points.
    EXPECT_TRUE(ReadRaw(key) == c.stored) << "the damaged text is kept as it was";
    const auto now = nlohmann::json::parse(ReadRaw(DataPath::DataKey));
    EXPECT_EQ(now["inventory"]["level"], 1) << "the game went on with the default document";
  }

  // The next start reads the new document and touches none of the kept ones.
  ASSERT_TRUE(Launch(false));
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  Quit();
  // Still the first case's text: neither the later cases nor the last start wrote over it.
  EXPECT_EQ(ReadRaw(DataBaseModel::kUnreadableKey), "");
}

// These documents parse, so they are completed in place: the error line names the absent records,
// the stored values survive the save on quit, and nothing goes to the unreadable key.
TEST_F(DamagedSaveTest, ADocumentMissingWholeRecordsStartsWithTheNewPlayersRecordsThere) {
  struct Case {
    const char* what;
    std::string stored;
    const char* named;  // the records the error line names
  };
  const std::vector<Case> cases = {
      {"an empty object", "{}", R"(no "info", "inventory", "playerBuilder";)"},
      {"null settings", R"({"info":null,"inventory":{"potion":250,"experience":80,"level":3}})",
       R"(no "info", "playerBuilder";)"},
      {"no settings", R"({"inventory":{"potion":250,"experience":80,"level":3}})", R"(no "info", "playerBuilder";)"},
      {"no inventory",
       R"({"info":{"sound":false,"sensitivity":0.5},"playerBuilder":{"modelInFormation":{"name":"Hut"}}})",
       R"(no "inventory";)"},
      {"a build state without its house",
       R"({"info":{"sound":true},"inventory":{"potion":7,"level":2},"playerBuilder":{"numberModel":2}})",
       R"(no "playerBuilder/modelInFormation";)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreRaw(DataPath::DataKey, c.stored);
    ASSERT_TRUE(Launch(false)) << "the game did not reach the start screen";
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(c.named), std::string::npos) << errors[0];
    Quit();
    const auto stored = nlohmann::json::parse(ReadRaw(DataPath::DataKey));
    const auto before = nlohmann::json::parse(c.stored);
    for (const char* record : {"info", "inventory", "playerBuilder"}) {
      ASSERT_TRUE(stored[record].is_object()) << record << " is saved now: " << stored.dump();
      // The const operator[] of nlohmann::json requires the key to exist, so contains() has to
      // come first. A record stored as null passes this check, and its items() loop then runs zero
      // times.
      if (!before.contains(record)) continue;
      for (const auto& [key, value] : before[record].items()) {
        // A nested object may come back with more fields than were stored, so it is not compared
        // whole; the name in modelInFormation is checked further down.
        if (value.is_object()) continue;
        EXPECT_EQ(stored[record][key], value) << "what was stored stays: " << record << "/" << key;
      }
    }
    if (!before.contains("info")) {
      EXPECT_EQ(stored["info"]["sound"], true) << "the new player's settings";
    }
    if (!before.contains("inventory")) {
      EXPECT_EQ(stored["inventory"]["level"], 1);
    }
    EXPECT_TRUE(stored["playerBuilder"]["modelInFormation"].is_object());
    if (before.contains("playerBuilder") && before["playerBuilder"].contains("modelInFormation")) {
      EXPECT_EQ(stored["playerBuilder"]["modelInFormation"]["name"], "Hut");
    }
    EXPECT_EQ(ReadRaw(DataBaseModel::kUnreadableKey), "<none>") << "a readable document is not kept aside";
  }

  // With the world: the game scene runs on a document that had nothing.
  StoreRaw(DataPath::DataKey, "{}");
  // The errors of this first start are not checked. Its quit saves a completed document, and the
  // second start must then log none.
  ASSERT_TRUE(Launch(true));
  Quit();
  ASSERT_TRUE(Launch(true));
  EXPECT_TRUE(Errors().empty()) << Errors()[0];
  Quit();
}

}  // namespace
}  // namespace hardening
