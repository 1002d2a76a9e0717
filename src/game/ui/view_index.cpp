/*
 * Looks the view up in a small table of names and falls back to the number, so the unassigned
 * value 4 reads "4" instead of failing.
 */
#include "game/ui/view_index.h"

#include <utility>

namespace tombeck {

std::string ViewIndexName(ViewIndex index) {
  static const std::pair<ViewIndex, const char*> kNames[] = {
      {ViewIndex::EmptyView, "EmptyView"},   {ViewIndex::HomeView, "HomeView"}, {ViewIndex::LoadingView, "LoadingView"},
      {ViewIndex::SelectView, "SelectView"}, {ViewIndex::ShopView, "ShopView"}, {ViewIndex::SettingView, "SettingView"},
  };
  for (const auto& [value, name] : kNames)
    if (value == index) return name;
  return std::to_string(static_cast<int>(index));
}

}  // namespace tombeck
