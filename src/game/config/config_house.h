#pragma once
// The house table: which houses the shop offers, what they cost and pay.
// Rows are sorted by id; the shop lists them in that order.
#include <memory>
#include <string>

#include "game/config/tabrin_data_table.h"
#include "game/data/record.h"

namespace voxel {
struct ModelDefinition;
}

namespace tombeck {

class ConfigHouseRecord : public RecordOf<ConfigHouseRecord> {
 public:
  int ID() const { return id; }
  const std::string& Name() const { return name; }
  int Price() const { return price; }
  int Gold() const { return gold; }
  int EXP() const { return exp; }
  int MaxBuild() const { return maxbuild; }
  const std::shared_ptr<voxel::ModelDefinition>& ModelTemplate() const { return modelTemplate; }
  const std::string& SpriteIcon() const { return spriteIcon; }

  // The model and icon are not CSV data: the game attaches them from the
  // house models once the table is loaded (row i gets the i-th house model).
  void AttachAssets(std::shared_ptr<voxel::ModelDefinition> model, std::string icon) {
    modelTemplate = std::move(model);
    spriteIcon = std::move(icon);
  }

  // The six CSV columns, in order; the asset references are not in it.
  static const FieldTable& Table();

 private:
  int id = 0;
  std::string name;
  int price = 0;
  int gold = 0;  // paid out when the house is finished
  int exp = 0;   // experience paid out when the house is finished
  int maxbuild = 0;
  std::shared_ptr<voxel::ModelDefinition> modelTemplate;
  std::string spriteIcon;  // sprite name for the shop's image widgets
};

class ConfigHouse : public TabrinDataTable<ConfigHouseRecord> {
 public:
  ConfigHouse() { name = "ConfigHouse"; }
  void AddKeySearch() override;
  // The rewards (gold, exp) are added to the player's totals: a negative
  // one would take them below what a saved document may hold.
  RowProblem CheckRecord(const ConfigHouseRecord& record) const override;
};

}  // namespace tombeck
