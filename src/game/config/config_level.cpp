/*
 * Ties the level table to its CSV layout, its sort and lookup key, and a row check that runs on
 * each record during import.
 */
#include "game/config/config_level.h"

#include "game/data/field_codec.h"

#include <string>

namespace tombeck {

const FieldTable& ConfigLevelRecord::Table() {
  static const FieldTable table("ConfigLevelRecord", {
                                                         MakeField("level", &ConfigLevelRecord::level),
                                                         MakeField("exp", &ConfigLevelRecord::exp),
                                                     });
  return table;
}

ConfigLevel::RowProblem ConfigLevel::CheckRecord(const ConfigLevelRecord& row) const {
  // Column 2 is exp's place in Table(), so reordering the fields means changing this number too; 0
  // passes.
  if (row.Exp() < 0) return {2, "exp: " + std::to_string(row.Exp()) + " is negative"};
  return {};
}

void ConfigLevel::AddKeySearch() { recordCompare = std::make_unique<ConfigCompareKey<ConfigLevelRecord>>("level"); }

}  // namespace tombeck
