#pragma once
// The identities of the views, stored as 32-bit ints. 4 is not assigned.
#include <cstdint>
#include <string>

namespace tombeck {

enum class ViewIndex : std::int32_t {
  EmptyView = 0,
  HomeView = 1,
  LoadingView = 2,
  SelectView = 3,
  ShopView = 5,
  SettingView = 6,
};

// "HomeView"; a value without a name reads as its number.
std::string ViewIndexName(ViewIndex index);

}  // namespace tombeck
