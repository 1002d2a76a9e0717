/*
 * Maps a dialog index to its name through a small static table; the name also completes the
 * template path, so a spelling changed here must change in step with the registered templates.
 */
#include "game/ui/dialog_index.h"

#include <utility>

namespace tombeck {

std::string DialogIndexName(DialogIndex index) {
  static const std::pair<DialogIndex, const char*> kNames[] = {
      {DialogIndex::DialogUnlock, "DialogUnlock"}, {DialogIndex::DialogEquip, "DialogEquip"},
      {DialogIndex::DialogAds, "DialogAds"},       {DialogIndex::DialogMessage, "DialogMessage"},
      {DialogIndex::DialogPause, "DialogPause"},   {DialogIndex::DialogSetting, "DialogSetting"},
      {DialogIndex::DialogEnd, "DialogEnd"},       {DialogIndex::DialogDailyReward, "DialogDailyReward"},
      {DialogIndex::DialogUpdate, "DialogUpdate"},
  };
  for (const auto& [value, name] : kNames)
    if (value == index) return name;
  // A value such as 42 gives "42".
  return std::to_string(static_cast<int>(index));
}

}  // namespace tombeck
