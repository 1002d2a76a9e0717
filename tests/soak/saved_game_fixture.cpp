/*
 * Turns a stored game and the game's tables into plain values that a test can compare.
 * ReadSavedGame pulls the raw rows out of SQLite and parses the document, then Describe checks its
 * shape while copying fields into the same SavedGame. Damage to a save is reported as text in
 * `problem`, whereas a missing or malformed table file throws. The house and level readers share
 * ReadCsv, and LevelFor works on the list that ReadLevelThresholds returns. No state is kept
 * between calls.
 */
#include "soak/saved_game.h"

#include <sqlite3.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace soaktest {
namespace {

// Leaves `out` untouched unless all three coordinates are numbers, so the caller can report the
// raw entry.
bool ReadCell(const nlohmann::json& v, glm::ivec3& out) {
  if (!v.is_object() || !v.contains("x") || !v.contains("y") || !v.contains("z")) return false;
  if (!v["x"].is_number() || !v["y"].is_number() || !v["z"].is_number()) return false;
  // Rounds instead of truncating, so a coordinate stored as 2.9999 becomes cell 3, not 2, and -0.6
  // becomes -1.
  out = {static_cast<int>(std::lround(v["x"].get<double>())), static_cast<int>(std::lround(v["y"].get<double>())),
         static_cast<int>(std::lround(v["z"].get<double>()))};
  return true;
}

// Returns the first problem found, or an empty string. Fields copied before that point stay
// filled, so a caller must look at `problem` before trusting the numbers. The cell lists are
// appended to, so `g` has to arrive with them empty.
std::string Describe(SavedGame& g) {
  const auto& d = g.doc;
  if (!d.is_object()) return "not a JSON object";
  const auto* inv = d.contains("inventory") ? &d["inventory"] : nullptr;
  if (!inv || !inv->is_object()) return "no inventory record";
  // The integer test is strict: 5 passes, but 5.0 is reported as damage.
  for (const char* k : {"potion", "experience", "level"})
    if (!inv->contains(k) || !(*inv)[k].is_number_integer())
      return std::string("inventory/") + k + " is not a whole number";
  g.gold = (*inv)["potion"];
  g.experience = (*inv)["experience"];
  g.level = (*inv)["level"];
  const auto* b = d.contains("playerBuilder") ? &d["playerBuilder"] : nullptr;
  if (!b || !b->is_object()) return "no playerBuilder record";
  for (const char* k : {"modelBuilders", "posBuilder", "posComplete"})
    if (!b->contains(k) || !(*b)[k].is_array()) return std::string("playerBuilder/") + k + " is not a list";
  g.houses = static_cast<int>((*b)["modelBuilders"].size());
  for (auto [key, list] : {std::pair{"posComplete", &g.built}, std::pair{"posBuilder", &g.pending}})
    for (const auto& p : (*b)[key]) {
      glm::ivec3 cell;
      if (!ReadCell(p, cell)) return std::string("playerBuilder/") + key + " holds " + p.dump();
      list->push_back(cell);
    }
  // back() on an empty array is undefined, hence the guard; with no houses lastCenter stays at
  // zero.
  if (g.houses > 0) {
    const auto& last = (*b)["modelBuilders"].back();
    if (!last.is_object() || !last.contains("centerPos")) return "the last modelBuilders entry has no centerPos";
    const auto& c = last["centerPos"];
    g.lastCenter = {c.value("x", 0.0f), c.value("y", 0.0f), c.value("z", 0.0f)};
  }
  // This record is optional: without it both rewards stay 0 and no problem is reported.
  if (b->contains("modelInFormation") && (*b)["modelInFormation"].is_object()) {
    g.rewardGold = (*b)["modelInFormation"].value("reward_gold", 0);
    g.rewardExp = (*b)["modelInFormation"].value("reward_exp", 0);
  }
  return "";
}

// Splits on every comma, with no support for quoted cells. A trailing empty cell is not produced
// ("a,b," gives two cells), so rows may differ in length and callers index with at().
std::vector<std::vector<std::string>> ReadCsv(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::vector<std::vector<std::string>> rows;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    // Without this, files with Windows line ends would leave a carriage return in the last cell,
    // and their blank lines would not count as empty.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    std::vector<std::string> cells;
    std::stringstream s(line);
    for (std::string cell; std::getline(s, cell, ',');) cells.push_back(cell);
    rows.push_back(std::move(cells));
  }
  return rows;
}

}  // namespace

SavedGame ReadSavedGame(const std::string& dir) {
  SavedGame g;
  const std::string path = dir + "/tombeck.db";
  if (!std::filesystem::exists(path)) return g;
  sqlite3* db = nullptr;
  // A database killed before its first checkpoint can only be read by a
  // connection that may recover its log, as the game's next start does.
  const bool needsRecovery = std::filesystem::exists(path + "-wal") && !std::filesystem::exists(path + "-shm");
  const int mode = needsRecovery ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY;
  if (sqlite3_open_v2(path.c_str(), &db, mode, nullptr) != SQLITE_OK) {
    g.problem = std::string("cannot open the database: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    // SQLite usually hands back a handle even when opening fails, so it must be closed here, after
    // its message has been copied.
    sqlite3_close(db);
    return g;
  }
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs WHERE key LIKE 'DataPlayer%'", -1, &st, nullptr) !=
      SQLITE_OK) {
    // A database the game never got to write its table into holds no document yet.
    const std::string why = sqlite3_errmsg(db);
    sqlite3_close(db);
    if (mode == SQLITE_OPEN_READONLY && why.find("readonly") != std::string::npos) {
      // A log the read-only connection cannot recover: read it as the game would.
      std::filesystem::remove(path + "-shm");
      // With the -shm file gone and a -wal present, the second call opens read-write, and that
      // mode cannot enter this branch again.
      return ReadSavedGame(dir);
    }
    if (why.find("no such table") == std::string::npos) g.problem = "cannot read the prefs table: " + why;
    return g;
  }
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
    const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
    if (key == "DataPlayer") {
      g.exists = true;
      // Exceptions are off: bad text yields a discarded value, which becomes a `problem` after the
      // loop.
      g.doc = nlohmann::json::parse(value ? value : "", nullptr, false);
    } else {
      g.keptAside.push_back(key);
    }
  }
  // Any end other than SQLITE_DONE is a failed read. The message is taken before the connection
  // closes, and setting it keeps Describe from running on a partial result.
  if (rc != SQLITE_DONE) g.problem = std::string("reading the prefs table failed: ") + sqlite3_errmsg(db);
  sqlite3_finalize(st);
  sqlite3_close(db);
  if (g.problem.empty() && g.exists) {
    if (g.doc.is_discarded())
      g.problem = "the document is not JSON";
    else
      g.problem = Describe(g);
  }
  return g;
}

std::vector<HouseRow> ReadHouseRows(const std::string& assets) {
  std::vector<HouseRow> rows;
  // A short row or a non-numeric cell throws here. The block count starts at 0 and is filled in
  // below.
  for (const auto& c : ReadCsv(assets + "/DataTable/ConfigHouse.csv"))  // id,name,price,gold,exp,maxbuild
    rows.push_back({c.at(1), std::stoi(c.at(3)), std::stoi(c.at(4)), 0});
  std::ifstream index(assets + "/models/index.txt");
  std::size_t row = 0;
  for (std::string file; std::getline(index, file) && row < rows.size();) {
    // Skipped lines do not advance `row`, so the third real entry always belongs to the third
    // house.
    if (file.empty() || file[0] == '#') continue;
    // Every letter of a layer row that a "key" line declares is one block.
    std::ifstream model(assets + "/models/" + file);
    std::string keys;
    bool inLayer = false;
    for (std::string line; std::getline(model, line);) {
      line = line.substr(0, line.find('#'));
      char key = 0;
      if (std::sscanf(line.c_str(), "key %c", &key) == 1) {
        keys += key;
        inLayer = false;
      } else if (line.rfind("layer", 0) == 0) {
        inLayer = true;
      } else if (line.rfind("torch", 0) == 0) {
        inLayer = false;
      } else if (inLayer) {
        // Only letters declared so far count, so key lines must precede the layers using them.
        // With keys "ab", the row "a.b a" adds 3.
        for (char ch : line) rows[row].cells += keys.find(ch) != std::string::npos && ch != ' ';
      }
    }
    ++row;
  }
  // Catches a house with no index entry as well as a model file that would not open, since both
  // leave the count at 0.
  for (const auto& r : rows)
    if (r.cells <= 0) throw std::runtime_error("no model blocks for house " + r.name);
  return rows;
}

// File order is kept because LevelFor returns positions in this list.
std::vector<int> ReadLevelThresholds(const std::string& assets) {
  std::vector<int> exp;
  for (const auto& c : ReadCsv(assets + "/DataTable/ConfigLevel.csv")) exp.push_back(std::stoi(c.at(1)));
  return exp;
}

// A threshold equal to the experience counts as reached. With {0, 100, 250}, 99 gives 1, 100 gives
// 2, and 250 finds nothing above it and also gives 2. An empty list gives -1.
int LevelFor(const std::vector<int>& thresholds, int experience) {
  for (std::size_t i = 0; i < thresholds.size(); ++i)
    if (thresholds[i] > experience) return static_cast<int>(i);
  return static_cast<int>(thresholds.size()) - 1;
}

}  // namespace soaktest
