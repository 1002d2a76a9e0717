#pragma once
// What a data folder holds after a run, read straight from the database file
// (read-only: no checkpoint, nothing the next start of the game would not
// find itself), and the tables the accounting of a run needs.
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

namespace soaktest {

struct SavedGame {
  bool exists = false;                 // a document is stored under "DataPlayer"
  std::string problem;                 // non-empty: the document or the file is damaged, and how
  std::vector<std::string> keptAside;  // "DataPlayer.unreadable…" keys
  nlohmann::json doc;
  int gold = 0, experience = 0, level = 1;
  int houses = 0;                          // playerBuilder/modelBuilders
  std::vector<glm::ivec3> built, pending;  // posComplete, posBuilder
  glm::vec3 lastCenter{0};                 // centerPos of the last placed house
  int rewardGold = 0, rewardExp = 0;       // modelInFormation of the house under way
  bool building() const { return !pending.empty(); }
};

// `dir` is a data folder; a folder without a database reads as no document.
SavedGame ReadSavedGame(const std::string& dir);

struct HouseRow {
  std::string name;
  int gold = 0, exp = 0;
  int cells = 0;  // the blocks of its model (models/index.txt, line by row)
};

// assets/DataTable/ConfigHouse.csv with the models' sizes, and the level
// thresholds of ConfigLevel.csv.
std::vector<HouseRow> ReadHouseRows(const std::string& assets);
std::vector<int> ReadLevelThresholds(const std::string& assets);
// The level an experience total reaches: the position of the first threshold
// above it, the last position when there is none.
int LevelFor(const std::vector<int>& thresholds, int experience);

}  // namespace soaktest
