/*
 * Maps a house record to its named fields, rejects rows with negative rewards and sets up the
 * comparison by id.
 */
#include "game/config/config_house.h"

#include "game/data/field_codec.h"

namespace tombeck {

const FieldTable& ConfigHouseRecord::Table() {
  // Built once, on the first call. CheckRecord's column numbers follow this order, so moving gold
  // or exp means changing them there too.
  static const FieldTable table("ConfigHouseRecord", {
                                                         MakeField("id", &ConfigHouseRecord::id),
                                                         MakeField("name", &ConfigHouseRecord::name),
                                                         MakeField("price", &ConfigHouseRecord::price),
                                                         MakeField("gold", &ConfigHouseRecord::gold),
                                                         MakeField("exp", &ConfigHouseRecord::exp),
                                                         MakeField("maxbuild", &ConfigHouseRecord::maxbuild),
                                                     });
  return table;
}

ConfigHouse::RowProblem ConfigHouse::CheckRecord(const ConfigHouseRecord& record) const {
  // Columns 4 and 5 (1-based), in the record's field order.
  const struct {
    int column;
    const char* field;
    int value;
  } rewards[] = {{4, "gold", record.Gold()}, {5, "exp", record.EXP()}};
  // The first negative value is reported, gold before exp, and 0 passes. An exp of -5 alone
  // returns column 5 with a text beginning "exp: -5"; a good row returns a default RowProblem.
  for (const auto& r : rewards)
    if (r.value < 0)
      return {r.column,
              std::string(r.field) + ": " + std::to_string(r.value) + " is a negative reward (a house pays 0 or more)"};
  return {};
}

void ConfigHouse::AddKeySearch() { recordCompare = std::make_unique<ConfigCompareKey<ConfigHouseRecord>>("id"); }

}  // namespace tombeck
