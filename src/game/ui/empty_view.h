#pragma once
// A view with no behaviour of its own: a blank screen for the manager to show.
#include "game/ui/base_view.h"

namespace tombeck {

class EmptyView : public BaseView {};

}  // namespace tombeck
