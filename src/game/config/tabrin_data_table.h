#pragma once
// The table engine: a table of records of one type, imported from CSV,
// sorted by the table's key and searched by key with a binary search.
//
// A concrete table derives from TabrinDataTable<T> and sets its comparer in
// AddKeySearch, which runs whenever the table becomes active (OnEnable), so
// the comparer is in place before any import or lookup.
#include <algorithm>
#include <any>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "game/config/csv_import.h"
#include "game/config/csv_reader.h"
#include "game/config/record_compare.h"
#include "game/config/table_import_error.h"

namespace tombeck {

// The non-generic base, so that a tool can import CSV into any table.
class TabrinDataTableCreate {
 public:
  virtual ~TabrinDataTableCreate() = default;
  virtual void ImportData(const std::string& /*textData*/) {}

  // The asset's name, as import errors report it.
  std::string name;
};

template <class T>
class TabrinDataTable : public TabrinDataTableCreate {
 public:
  // Replaces the records with the rows of the CSV (the first row is the
  // header), sorted by key. On an error (TableImportError, naming the table,
  // line and column) the records stay as they were.
  void ImportData(const std::string& textData) override {
    if (!recordCompare) AddKeySearch();
    std::vector<std::shared_ptr<T>> imported;
    const auto rows = GetDataCSV(textData);
    for (std::size_t i = 1; i < rows.size(); ++i) {
      auto record = std::make_shared<T>();
      ImportCsvRow(rows[i], *record, name);
      if (const RowProblem problem = CheckRecord(*record); !problem.what.empty())
        throw TableImportError(name, rows[i].line, problem.column, problem.what);
      imported.push_back(std::move(record));
    }
    std::sort(imported.begin(), imported.end(), [this](const std::shared_ptr<T>& a, const std::shared_ptr<T>& b) {
      return recordCompare->Compare(*a, *b) < 0;
    });
    records = std::move(imported);
  }

  virtual void AddKeySearch() = 0;
  void OnEnable() { AddKeySearch(); }

  // A value that reads as its type but that the table's readers cannot use;
  // empty `what` when the record is fine.
  struct RowProblem {
    int column = 0;  // 1-based
    std::string what;
  };
  virtual RowProblem CheckRecord(const T&) const { return {}; }

  // The live list, in key order.
  const std::vector<std::shared_ptr<T>>& GetAllRecord() const { return records; }
  int GetLenghtRecord() const { return static_cast<int>(records.size()); }

  // Binary search by key (for a two-field comparer a MakeConpare2keyObject);
  // empty when no record has the key.
  template <class K>
  std::shared_ptr<T> GetRecordByKeySearch(const K& key) const {
    if constexpr (std::is_convertible_v<K, std::string> && !std::is_same_v<K, std::string>)
      return SearchBy(std::any(std::string(key)));
    else
      return SearchBy(std::any(key));
  }

  std::vector<std::shared_ptr<T>> records;
  std::unique_ptr<RecordCompare<T>> recordCompare;

 private:
  std::shared_ptr<T> SearchBy(const std::any& key) const {
    if (!recordCompare) throw std::logic_error("table " + name + " is searched before AddKeySearch ran");
    const auto probe = recordCompare->MakeKeySearch(key);
    int low = 0;
    int high = static_cast<int>(records.size()) - 1;
    while (low <= high) {
      const int middle = low + (high - low) / 2;
      const int c = recordCompare->Compare(*records[static_cast<std::size_t>(middle)], *probe);
      if (c == 0) return records[static_cast<std::size_t>(middle)];
      if (c < 0)
        low = middle + 1;
      else
        high = middle - 1;
    }
    return nullptr;
  }
};

}  // namespace tombeck
