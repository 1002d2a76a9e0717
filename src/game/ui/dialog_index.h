#pragma once
// The identities of the dialogs, stored as 32-bit ints. The value names are
// also the names of the dialog templates ("Dialog/DialogPause").
#include <cstdint>
#include <string>

namespace tombeck {

enum class DialogIndex : std::int32_t {
  DialogUnlock = 0,
  DialogEquip = 1,
  DialogAds = 2,
  DialogMessage = 3,
  DialogPause = 4,
  DialogSetting = 5,
  DialogEnd = 6,
  DialogDailyReward = 7,
  DialogUpdate = 8,
};

// "DialogPause"; a value without a name reads as its number.
std::string DialogIndexName(DialogIndex index);

}  // namespace tombeck
