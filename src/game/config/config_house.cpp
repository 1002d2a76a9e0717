#include "game/config/config_house.h"

#include "game/data/field_codec.h"

namespace tombeck {

const FieldTable& ConfigHouseRecord::Table() {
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

void ConfigHouse::AddKeySearch() { recordCompare = std::make_unique<ConfigCompareKey<ConfigHouseRecord>>("id"); }

}  // namespace tombeck
