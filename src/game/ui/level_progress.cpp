#include "game/ui/level_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tombeck {

LevelProgress DeriveLevel(const std::vector<std::shared_ptr<ConfigLevelRecord>>& rows, int experience) {
  const int n = static_cast<int>(rows.size());
  int lower = 0;
  for (int i = 0; i < n; ++i)
    if (rows[i]->Exp() <= experience) lower = i;
  int upper = n - 1;
  for (int i = 0; i < n; ++i)
    if (rows[i]->Exp() > experience) {
      upper = i;
      break;
    }
  // In 64 bits: a table may hold any int, and a difference of two ints does not fit one.
  const float numerator = static_cast<float>(static_cast<std::int64_t>(experience) - rows[lower]->Exp());
  const float denominator = static_cast<float>(static_cast<std::int64_t>(rows[upper]->Exp()) - rows[lower]->Exp());
  float fill = numerator / denominator;
  // Exactly on the last threshold the fraction is 0/0; it reads as full, like
  // any experience past it (a positive numerator over zero).
  if (std::isnan(fill)) fill = 1;
  return {upper, std::clamp(fill, 0.0f, 1.0f)};
}

}  // namespace tombeck
