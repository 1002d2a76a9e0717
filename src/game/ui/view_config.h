#pragma once
// The views a menu scene may hold. The manager registers views from its own
// scene list and does not read this.
#include <array>

#include "game/ui/view_index.h"

namespace tombeck {

class ViewConfig {
 public:
  static constexpr std::array<ViewIndex, 5> viewIndices{ViewIndex::EmptyView, ViewIndex::HomeView, ViewIndex::ShopView,
                                                        ViewIndex::SettingView, ViewIndex::SelectView};
};

}  // namespace tombeck
