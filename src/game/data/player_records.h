#pragma once
// The records of the player document, fields in document order. A default
// constructed record holds the zero value of every field (false, 0, "", empty
// lists, absent records): that is what a stored document with missing keys
// reads as. The defaults of a new player are made by DataBaseModel::CreateData.
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "game/data/app_infor.h"
#include "game/data/record.h"

namespace tombeck {

class PlayerInfo : public RecordOf<PlayerInfo> {
 public:
  bool sound = false;
  bool daynight = false;
  bool notification = false;
  double sensitivity = 0;
  bool removeads = false;

  static const FieldTable& Table();
};

class PlayerInventory : public RecordOf<PlayerInventory> {
 public:
  int potion = 0;  // the gold balance
  int experience = 0;
  int level = 0;

  static const FieldTable& Table();
};

// One house placed in the world: its preview position and its footprint.
class ModelBuilder : public RecordOf<ModelBuilder> {
 public:
  glm::vec3 modelPreviewPos{0};
  glm::vec3 centerPos{0};
  float xAxis = 0;  // half-widths of the footprint
  float zAxis = 0;

  static const FieldTable& Table();
};

// The house chosen for construction; name "not_have" means none.
class ModelInformation : public RecordOf<ModelInformation> {
 public:
  int id = 0;
  std::string name;
  int price = 0;
  int reward_gold = 0;
  int reward_exp = 0;

  static const FieldTable& Table();
};

class PlayerBuilder : public RecordOf<PlayerBuilder> {
 public:
  std::vector<std::shared_ptr<ModelBuilder>> modelBuilders;  // placement order
  std::shared_ptr<ModelInformation> modelInFormation;
  std::vector<glm::vec3> posBuilder;   // build points still to raise
  std::vector<glm::vec3> posComplete;  // build points already raised
  int rotationModel = 0;               // 0, 90, 180 or 270
  int numberModel = 0;                 // row of the house table; -1 none

  static const FieldTable& Table();
};

// The root of the document.
class PlayerData : public RecordOf<PlayerData> {
 public:
  std::shared_ptr<PlayerInfo> info;
  std::shared_ptr<PlayerInventory> inventory;
  std::shared_ptr<PlayerBuilder> playerBuilder;
  std::shared_ptr<AppInfor> appinfor;

  static const FieldTable& Table();
};

}  // namespace tombeck
