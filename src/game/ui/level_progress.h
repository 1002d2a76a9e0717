#pragma once
// The level an experience total reaches in the level table, and how far the
// bar stands towards the next threshold. Rows are read in table order by
// their `exp` threshold; their `level` column is not read: the level is the
// position of the first row whose threshold lies above the experience (the
// last row's position when none does).
#include <memory>
#include <vector>

#include "game/config/config_level.h"

namespace tombeck {

struct LevelProgress {
  int level = 0;
  float fill = 0;  // 0..1 of the bar; below the first threshold empty, at or past the last full
};

// `rows` holds at least one row.
LevelProgress DeriveLevel(const std::vector<std::shared_ptr<ConfigLevelRecord>>& rows, int experience);

}  // namespace tombeck
