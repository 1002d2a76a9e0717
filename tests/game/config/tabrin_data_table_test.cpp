/*
 * Checks how CSV text becomes a table of records sorted by key, and how a record is found again by
 * that key. The tables are made in memory: OnEnable runs first, ImportData takes the whole text,
 * and the rows are read back in sorted order through GetAllRecord. Level rows cover line ends and
 * searching, house rows cover text cells and import errors, and a small record type with two key
 * fields covers the comparers.
 */
#include "game/config/tabrin_data_table.h"

#include <gtest/gtest.h>

#include "game/config/config_house.h"
#include "game/config/config_level.h"
#include "game/config/table_import_error.h"
#include "game/data/field_codec.h"

namespace {

using namespace tombeck;

std::vector<int> Levels(const ConfigLevel& table) {
  std::vector<int> out;
  for (const auto& r : table.GetAllRecord()) out.push_back(r->Level());
  return out;
}

ConfigLevel ImportLevels(const std::string& csv) {
  ConfigLevel table;
  table.OnEnable();
  table.ImportData(csv);
  return table;
}

TEST(CsvTableTest, LineEndsBlankLinesAndHeaderOnly) {
  struct Case {
    const char* name;
    std::string csv;
    std::vector<int> levels;
  };
  // Only a line feed ends a line. The CR-only text has none, so all of it is the header and no
  // rows are left; a line of nothing but CRs is blank once they are taken out, and is skipped.
  const std::vector<Case> cases = {
      {"LF", "level,exp\n1,0\n2,25\n", {1, 2}},
      {"CRLF", "level,exp\r\n1,0\r\n2,25\r\n", {1, 2}},
      {"no final line end", "level,exp\n1,0\n2,25", {1, 2}},
      {"blank line (LF)", "level,exp\n1,0\n\n2,25\n", {1, 2}},
      {"blank line (CRLF)", "level,exp\r\n1,0\r\n\r\n2,25\r\n", {1, 2}},
      {"tabs removed", "level,exp\n\t1,0\t\n", {1}},
      {"header only", "level,exp\n", {}},
      // A carriage return ends no line: it is taken out of its cell.
      {"CR inside a row", "level,exp\n1\r,0\n2,2\r5\r\n", {1, 2}},
      {"CR only: one header line", "level,exp\r1,0\r2,25\r", {}},
      {"CRs only on a line", "level,exp\n1,0\n\r\r\n2,25", {1, 2}},
      {"nothing", "", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Levels(ImportLevels(c.csv)), c.levels) << c.name;

  // The cases above compare levels only, so the last column, where the CR of a CRLF would stick,
  // is checked here. The cell 2\r5 loses its CR and its digits join to 25.
  auto crlf = ImportLevels("level,exp\r\n1,0\r\n2,25\r\n");
  EXPECT_EQ(crlf.GetAllRecord()[1]->Exp(), 25);
  EXPECT_EQ(ImportLevels("level,exp\n2,2\r5\n").GetAllRecord()[0]->Exp(), 25);

  ConfigHouse houses;
  houses.OnEnable();
  houses.ImportData("id,name,price,gold,exp,maxbuild\n1,Hut\r,0,60,30,10\n");
  ASSERT_EQ(houses.GetLenghtRecord(), 1) << "a CR inside a row keeps the row whole";
  EXPECT_EQ(houses.GetAllRecord()[0]->Name(), "Hut");
  EXPECT_EQ(houses.GetAllRecord()[0]->Gold(), 60);
  EXPECT_EQ(houses.GetAllRecord()[0]->MaxBuild(), 10);
}

TEST(CsvTableTest, RowsAreSortedByKeyAndFoundByBinarySearch) {
  auto table = ImportLevels("level,exp\n2,100\n1,0\n3,250\n");
  EXPECT_EQ(Levels(table), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(table.GetLenghtRecord(), 3);
  // The search returns the very record the list holds, not a copy. Keys past either end, 4 and 0,
  // give null rather than the nearest row.
  EXPECT_EQ(table.GetRecordByKeySearch(2), table.GetAllRecord()[1]);
  EXPECT_EQ(table.GetRecordByKeySearch(2)->Exp(), 100);
  EXPECT_EQ(table.GetRecordByKeySearch(4), nullptr);
  EXPECT_EQ(table.GetRecordByKeySearch(0), nullptr);
  EXPECT_THROW(table.GetRecordByKeySearch(std::string("2")), InvalidConversionError) << "a key of another type";

  std::string many = "level,exp\n";
  // Written from 100 down to 1, so the lookups depend on the sort; level 37 must give 370.
  for (int level = 100; level >= 1; --level) many += std::to_string(level) + "," + std::to_string(level * 10) + "\n";
  auto big = ImportLevels(many);
  for (int level = 1; level <= 100; ++level) ASSERT_EQ(big.GetRecordByKeySearch(level)->Exp(), level * 10);
}

TEST(CsvTableTest, TextCellsKeepSpacesAndShortRowsKeepDefaults) {
  ConfigHouse houses;
  houses.OnEnable();
  // Sorting by id puts the second line first, so rows[1] is the short one: its three cells fill
  // id, name and price, and the fields after them keep 0.
  houses.ImportData("id,name,price,gold,exp,maxbuild\n2, A,5\n1,A,10,20,30,4\n");
  const auto& rows = houses.GetAllRecord();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->Name(), "A");
  EXPECT_EQ(rows[1]->Name(), " A") << "nothing is trimmed";
  EXPECT_EQ(rows[1]->Price(), 5);
  EXPECT_EQ(rows[1]->Gold(), 0);
  EXPECT_EQ(rows[1]->MaxBuild(), 0);
  EXPECT_EQ(rows[0]->EXP(), 30);
  EXPECT_EQ(rows[0]->MaxBuild(), 4);

  // A backslash starts a JSON escape, as in the document's texts.
  const struct {
    const char* cell;
    const char* name;
  } escapes[] = {{R"(Caf\u00e9)", "Caf\xc3\xa9"}, {R"(A\\B)", "A\\B"}, {R"(say \"hi\")", "say \"hi\""}, {R"(\/)", "/"}};
  for (const auto& e : escapes) {
    // Importing into the same table replaces its rows, so the count is 1 each time, also after the
    // two rows above.
    houses.ImportData(std::string("id,name,price,gold,exp,maxbuild\n1,") + e.cell + ",1,1,1,1\n");
    ASSERT_EQ(houses.GetLenghtRecord(), 1) << e.cell;
    EXPECT_EQ(houses.GetAllRecord()[0]->Name(), e.name) << e.cell;
  }
}

TEST(CsvTableTest, ImportErrorsNameTheTableLineAndColumnAndKeepTheRecords) {
  struct Case {
    std::string row;
    int column;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"3,Cabin,12a,1,1,1", 3, R"(price: "12a" is not a valid int)"},
      {"3,Cabin,,1,1,1", 3, "price: the cell is empty"},
      {"3,Cabin,1.5,1,1,1", 3, "expected a whole number"},
      {"3,Cabin,1,1,1,1,7", 7, "7 cells, but ConfigHouseRecord has 6 fields"},
      {"3,Ca\"bin,1,1,1,1", 2, "name: a double quote in a text cell"},
      {"3,Ca\\qbin,1,1,1,1", 2, R"(name: "Ca\qbin" holds a backslash that starts no JSON escape)"},
      {"3,Cabin\\,1,1,1,1", 2, "starts no JSON escape"},
      {"3,Ca\\ud800bin,1,1,1,1", 2, "starts no JSON escape"},
      {"3,Ca\\u0007bin,1,1,1,1", 2, "makes a control character"},
      {"3,Ca\xff"
       "bin,1,1,1,1",
       2, "not valid UTF-8"},
      {"  ", 1, "id: \"  \" is not a valid int"},
      {"3,Cabin,1e999,1,1,1", 3, R"(price: "1e999" is out of range for int)"},
      // Rewards are added to the player's totals: never below zero, never past 32 bits.
      {"3,Cabin,1,-1,1,1", 4, "gold: -1 is a negative reward"},
      {"3,Cabin,1,1,-30,1", 5, "exp: -30 is a negative reward"},
      {"3,Cabin,1,2147483648,1,1", 4, R"(gold: "2147483648")"},
      {"3,Cabin,1,1,99999999999,1", 5, R"(exp: "99999999999")"},
  };
  for (const auto& c : cases) {
    ConfigHouse houses;
    houses.name = "DataTable/ConfigHouse";
    houses.OnEnable();
    houses.ImportData("id,name,price,gold,exp,maxbuild\n1,Hut,0,10,5,1\n");
    try {
      houses.ImportData("id,name,price,gold,exp,maxbuild\n1,Hut,0,10,5,1\n\n" + c.row + "\n");
      ADD_FAILURE() << c.row << " was accepted";
    } catch (const TableImportError& e) {
      const std::string what = e.what();
      EXPECT_EQ(e.line(), 4) << "blank lines still count";
      EXPECT_EQ(e.column(), c.column) << what;
      EXPECT_EQ(what.rfind("table DataTable/ConfigHouse, line 4, column " + std::to_string(c.column) + ": ", 0), 0u)
          << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    ASSERT_EQ(houses.GetLenghtRecord(), 1) << "a failed import leaves the table as it was";
    EXPECT_EQ(houses.GetAllRecord()[0]->Name(), "Hut");
  }
}

// A record with a text key and a number key, for the two-field comparer.
class Tile : public RecordOf<Tile> {
 public:
  std::string biome;
  int height = 0;
  float weight = 0;
  // A key field that can be empty and whose values have no order, used by the comparer test below.
  std::shared_ptr<Tile> next;
  // Built once, on the first call. The comparers find fields by the names given here.
  static const FieldTable& Table() {
    static const FieldTable table("Tile", {MakeField("biome", &Tile::biome), MakeField("height", &Tile::height),
                                           MakeField("weight", &Tile::weight), MakeField("next", &Tile::next)});
    return table;
  }
};

using TileKey = MakeConpare2keyObject<std::string, int>;

class TileTable : public TabrinDataTable<Tile> {
 public:
  void AddKeySearch() override {
    // The template types are those of the two fields, and a search key must be made of the same
    // two types.
    recordCompare = std::make_unique<ConfigCompare2Key<Tile, std::string, int>>("biome", "height");
  }
};

TEST(CsvTableTest, TwoFieldKeysSortByTheFirstThenTheSecond) {
  TileTable tiles;
  tiles.OnEnable();
  tiles.ImportData("biome,height,weight\nsea,2,0.5\nhill,9,1\nsea,1,0.25\nhill,3,2\n");
  std::vector<std::string> order;
  for (const auto& t : tiles.GetAllRecord()) order.push_back(t->biome + std::to_string(t->height));
  EXPECT_EQ(order, (std::vector<std::string>{"hill3", "hill9", "sea1", "sea2"}));
  EXPECT_EQ(tiles.GetRecordByKeySearch(TileKey{"sea", 1})->weight, 0.25f);
  EXPECT_EQ(tiles.GetRecordByKeySearch(TileKey{"sea", 3}), nullptr);
  EXPECT_THROW(tiles.GetRecordByKeySearch(1), InvalidConversionError) << "a plain key for a two-field table";
  EXPECT_THROW((tiles.GetRecordByKeySearch(MakeConpare2keyObject<int, int>{1, 1})), InvalidConversionError);
}

TEST(CsvTableTest, KeyComparisonOfEmptyAndUnorderedValues) {
  // An empty key equals another empty key and sorts before a set one, giving 0, 1 and -1. The
  // values themselves are compared only when both are set, and that is what throws.
  ConfigCompareKey<Tile> by_next("next");
  Tile a, b;
  EXPECT_EQ(by_next.Compare(a, b), 0);
  a.next = std::make_shared<Tile>();
  EXPECT_EQ(by_next.Compare(a, b), 1);
  EXPECT_EQ(by_next.Compare(b, a), -1);
  b.next = std::make_shared<Tile>();
  EXPECT_THROW(by_next.Compare(a, b), InvalidConversionError) << "records have no natural order";

  ConfigCompare2Key<Tile, std::shared_ptr<Tile>, int> two("next", "height");
  Tile c, d;
  EXPECT_THROW(two.Compare(c, d), InvalidConversionError) << "an empty first key is an error here";
  // The name is looked up in the constructor, so a wrong one fails before anything is compared.
  EXPECT_THROW(ConfigCompareKey<Tile>("Biome"), std::invalid_argument) << "field names match exactly";
}

}  // namespace
