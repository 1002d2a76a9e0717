#pragma once
// The level table: the experience total from which each level is reached.
// Rows are sorted by level; the HUD walks them in that order.
#include "game/config/tabrin_data_table.h"
#include "game/data/record.h"

namespace tombeck {

class ConfigLevelRecord : public RecordOf<ConfigLevelRecord> {
 public:
  int Level() const { return level; }
  int Exp() const { return exp; }

  static const FieldTable& Table();

 private:
  int level = 0;
  int exp = 0;
};

class ConfigLevel : public TabrinDataTable<ConfigLevelRecord> {
 public:
  ConfigLevel() { name = "ConfigLevel"; }
  void AddKeySearch() override;
  // Thresholds are experience totals, which start at 0 and only grow.
  RowProblem CheckRecord(const ConfigLevelRecord& row) const override;
};

}  // namespace tombeck
