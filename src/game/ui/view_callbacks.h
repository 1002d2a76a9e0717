#pragma once
// Callbacks of the screen framework. A show callback gets the data its
// transition reports: an object that may be none (an empty std::any); every
// transition of the game reports none. Hide callbacks take nothing.
#include <any>
#include <functional>

#include "engine/callback.h"

namespace tombeck {

using DataCallBack = std::function<void(const std::any& data)>;

}  // namespace tombeck
