// Damaged shipped tables and house models: the game names the file, the line
// (and for a table the column) and what is wrong, in one line, and changes
// nothing the player saved.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "game/data/data_path.h"
#include "hardening/boot_fixture.h"

namespace hardening {
namespace {

const std::string kSaved =
    R"({"info":{"sound":true,"daynight":true,"notification":true,"sensitivity":1.0,"removeads":false},)"
    R"("inventory":{"potion":250,"experience":80,"level":3},"playerBuilder":{"modelBuilders":[],)"
    R"("modelInFormation":{"id":0,"name":"not_have","price":0,"reward_gold":0,"reward_exp":0},)"
    R"("posBuilder":[],"posComplete":[],"rotationModel":0,"numberModel":0},"appinfor":null})";

std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
void WriteFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}
// The text with its `line`-th line (1-based) replaced.
std::string WithLine(const std::string& text, int line, const std::string& replacement) {
  std::istringstream in(text);
  std::string out, l;
  for (int n = 1; std::getline(in, l); ++n) out += (n == line ? replacement : l) + "\n";
  return out;
}

// One damaged line in a shipped file, with nothing else amiss.
struct Damage {
  const char* file;  // under the assets folder
  int line;
  const char* replacement;
  const char* named;  // what the error line must say
};

class DamagedAssetsTest : public BootFixture {
 protected:
  // Boots on the damaged copy over the saved document and expects one error
  // line that says `named` and `also`, then quits and finds the document as saved.
  void ExpectOneNamedError(const Damage& d, bool withWorld, const char* also) {
    SCOPED_TRACE(d.replacement);
    const auto file = OwnAssets() / d.file;
    WriteFile(file, WithLine(ReadFile(file), d.line, d.replacement));
    StoreRaw(tombeck::DataPath::DataKey, kSaved);

    ASSERT_TRUE(Launch(withWorld)) << "the boot goes past the step that reads " << d.file;
    const auto errors = Errors();
    ASSERT_EQ(errors.size(), 1u) << testing::PrintToString(errors);
    EXPECT_NE(errors[0].find(d.named), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(also), std::string::npos) << errors[0];
    Quit();
    EXPECT_EQ(ReadRaw(tombeck::DataPath::DataKey), kSaved) << "the player's document is untouched";
  }
};

TEST_F(DamagedAssetsTest, ADamagedTableIsNamedByTableLineAndColumnAndTheGameStartsWithoutItsRows) {
  for (const Damage& d : std::vector<Damage>{
           {"DataTable/ConfigHouse.csv", 3, "2,Cottage,cheap,120,60,8",
            "table DataTable/ConfigHouse, line 3, column 3: price: \"cheap\" is not a valid int"},
           {"DataTable/ConfigHouse.csv", 4, "3,Cabin,300,200,100,6,9",
            "table DataTable/ConfigHouse, line 4, column 7: 7 cells"},
           {"DataTable/ConfigHouse.csv", 2, "1,Hut,,60,30,10",
            "table DataTable/ConfigHouse, line 2, column 3: price: the cell is empty"},
           {"DataTable/ConfigHouse.csv", 5, "4,Farm\"house,600,320,160,5", "line 5, column 2: name: a double quote"},
           {"DataTable/ConfigLevel.csv", 7, "6,three hundred", "table DataTable/ConfigLevel, line 7, column 2"},
           {"DataTable/ConfigLevel.csv", 3, "2,-2147483648",
            "table DataTable/ConfigLevel, line 3, column 2: exp: -2147483648 is negative"},
       })
    ExpectOneNamedError(d, false, "the game goes on without its rows");

  // Missing files are named too, and the world, its HUD and the shop run on empty tables.
  const auto assets = OwnAssets();
  std::filesystem::remove(assets / "DataTable" / "ConfigLevel.csv");
  std::filesystem::remove(assets / "DataTable" / "ConfigHouse.csv");
  StoreRaw(tombeck::DataPath::DataKey, kSaved);
  ASSERT_TRUE(Launch(true));
  ASSERT_EQ(Errors().size(), 2u) << testing::PrintToString(Errors());
  EXPECT_NE(Errors()[0].find("table DataTable/ConfigHouse: cannot open"), std::string::npos) << Errors()[0];
  EXPECT_NE(Errors()[1].find("table DataTable/ConfigLevel: cannot open"), std::string::npos) << Errors()[1];
  Quit();
  EXPECT_EQ(ReadRaw(tombeck::DataPath::DataKey), kSaved);
}

TEST_F(DamagedAssetsTest, ADamagedHouseModelIsNamedByFileAndLineAndTheGameStartsWithoutHouses) {
  for (const Damage& d : std::vector<Damage>{
           {"models/house_1.txt", 6, "key C NoSuchBlock", "house_1.txt:6: unknown voxel type 'NoSuchBlock'"},
           {"models/house_2.txt", 13, "FF", "house_2.txt:13: row 1 of layer 0 has 2 cells, expected"},
           {"models/index.txt", 5, "house_9.txt", "house_9.txt:0: cannot open the file"},
           {"models/house_1.txt", 5, "offset 2147483647 0 0",
            "house_1.txt:5: offset 2147483647 is outside -4096..4096"},
           {"models/index.txt", 5, "/dev/zero", "/dev/zero is a device, not a file to read"},
       })
    ExpectOneNamedError(d, true, "house models not loaded: ");
}

}  // namespace
}  // namespace hardening
