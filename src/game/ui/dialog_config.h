#pragma once
// The dialogs the manager creates, in this order. DialogDailyReward has no
// dialog.
#include <array>

#include "game/ui/dialog_index.h"

namespace tombeck {

class DialogConfig {
 public:
  static constexpr std::array<DialogIndex, 8> indices{
      DialogIndex::DialogEquip, DialogIndex::DialogAds,     DialogIndex::DialogMessage, DialogIndex::DialogUnlock,
      DialogIndex::DialogPause, DialogIndex::DialogSetting, DialogIndex::DialogEnd,     DialogIndex::DialogUpdate};
};

}  // namespace tombeck
