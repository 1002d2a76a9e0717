#include "game/config/config_level.h"

#include "game/data/field_codec.h"

namespace tombeck {

const FieldTable& ConfigLevelRecord::Table() {
  static const FieldTable table("ConfigLevelRecord", {
                                                         MakeField("level", &ConfigLevelRecord::level),
                                                         MakeField("exp", &ConfigLevelRecord::exp),
                                                     });
  return table;
}

void ConfigLevel::AddKeySearch() { recordCompare = std::make_unique<ConfigCompareKey<ConfigLevelRecord>>("level"); }

}  // namespace tombeck
