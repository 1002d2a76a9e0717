// The configuration tables' CSV import, into both shipped tables. An import
// that succeeds holds one record per data row, in key order, and finds every
// record again by its key.
#include <string>

#include "fuzz_targets.h"
#include "game/config/config_house.h"
#include "game/config/config_level.h"
#include "game/config/table_import_error.h"

namespace fuzz {
namespace {

template <class Table, class KeyOf>
void Import(const std::string& text, KeyOf keyOf) {
  Table table;
  table.OnEnable();
  try {
    table.ImportData(text);
  } catch (const tombeck::TableImportError&) {
    Check(table.GetLenghtRecord() == 0, "a failed import left records in the table");
    return;
  }
  const auto rows = tombeck::GetDataCSV(text);
  const std::size_t expected = rows.empty() ? 0 : rows.size() - 1;
  Check(table.records.size() == expected, "the table does not hold one record per data row");
  for (std::size_t i = 1; i < table.records.size(); ++i)
    Check(keyOf(*table.records[i - 1]) <= keyOf(*table.records[i]), "the records are not in key order");
  for (const auto& record : table.records) {
    const auto found = table.GetRecordByKeySearch(keyOf(*record));
    Check(found && keyOf(*found) == keyOf(*record), "a record is not found by its own key");
  }
}

}  // namespace

int FuzzCsv(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  Import<tombeck::ConfigHouse>(text, [](const tombeck::ConfigHouseRecord& r) { return r.ID(); });
  Import<tombeck::ConfigLevel>(text, [](const tombeck::ConfigLevelRecord& r) { return r.Level(); });
  return 0;
}

}  // namespace fuzz
