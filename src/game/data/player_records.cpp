/*
 * Ties the name of each record field to its C++ member, one table per record class. A table is a
 * function-local static: it is built on the first call, with initialization that is safe across
 * threads, and later calls return the same object. MakeField derives the codec from the member's
 * declared type, so changing that type in the header also changes what the field accepts and how
 * it is written. Entries follow document order.
 */
#include "game/data/player_records.h"

#include "game/data/field_codec.h"

namespace tombeck {

// The flags read from true or false alone. Since sensitivity is a double, SetFromAny needs a
// std::any that holds a double, not a float or int.
const FieldTable& PlayerInfo::Table() {
  static const FieldTable table("PlayerInfo", {
                                                  MakeField("sound", &PlayerInfo::sound),
                                                  MakeField("daynight", &PlayerInfo::daynight),
                                                  MakeField("notification", &PlayerInfo::notification),
                                                  MakeField("sensitivity", &PlayerInfo::sensitivity),
                                                  MakeField("removeads", &PlayerInfo::removeads),
                                              });
  return table;
}

// All three are ints, so JSON 3.0 is read as 3, while 3.5 or 2147483648 throws.
const FieldTable& PlayerInventory::Table() {
  static const FieldTable table("PlayerInventory", {
                                                       MakeField("potion", &PlayerInventory::potion),
                                                       MakeField("experience", &PlayerInventory::experience),
                                                       MakeField("level", &PlayerInventory::level),
                                                   });
  return table;
}

// The vectors are stored as objects with x, y and z, the half-widths as plain floats.
const FieldTable& ModelBuilder::Table() {
  static const FieldTable table("ModelBuilder", {
                                                    MakeField("modelPreviewPos", &ModelBuilder::modelPreviewPos),
                                                    MakeField("centerPos", &ModelBuilder::centerPos),
                                                    MakeField("xAxis", &ModelBuilder::xAxis),
                                                    MakeField("zAxis", &ModelBuilder::zAxis),
                                                });
  return table;
}

// Only name is text, so it is the one field here for which IsText is true.
const FieldTable& ModelInformation::Table() {
  static const FieldTable table("ModelInformation", {
                                                        MakeField("id", &ModelInformation::id),
                                                        MakeField("name", &ModelInformation::name),
                                                        MakeField("price", &ModelInformation::price),
                                                        MakeField("reward_gold", &ModelInformation::reward_gold),
                                                        MakeField("reward_exp", &ModelInformation::reward_exp),
                                                    });
  return table;
}

// The two position lists are read whole or not at all. A null modelInFormation means no record,
// while a null list keeps what the record had.
const FieldTable& PlayerBuilder::Table() {
  static const FieldTable table("PlayerBuilder", {
                                                     MakeField("modelBuilders", &PlayerBuilder::modelBuilders),
                                                     MakeField("modelInFormation", &PlayerBuilder::modelInFormation),
                                                     MakeField("posBuilder", &PlayerBuilder::posBuilder),
                                                     MakeField("posComplete", &PlayerBuilder::posComplete),
                                                     MakeField("rotationModel", &PlayerBuilder::rotationModel),
                                                     MakeField("numberModel", &PlayerBuilder::numberModel),
                                                 });
  return table;
}

// All four members are pointers to nested records. Each can be null after reading, when its key is
// null or missing, so code that uses them has to allow for that.
const FieldTable& PlayerData::Table() {
  static const FieldTable table("PlayerData", {
                                                  MakeField("info", &PlayerData::info),
                                                  MakeField("inventory", &PlayerData::inventory),
                                                  MakeField("playerBuilder", &PlayerData::playerBuilder),
                                                  MakeField("appinfor", &PlayerData::appinfor),
                                              });
  return table;
}

}  // namespace tombeck
