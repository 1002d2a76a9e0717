#pragma once
// A selection screen that has no content in this game yet; it only takes part
// in view switching.
#include "game/ui/base_view.h"

namespace tombeck {

class SelectDataView : public BaseView {
 protected:
  void Start() override {}
  void Update() override {}
};

}  // namespace tombeck
