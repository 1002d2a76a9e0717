#pragma once
// Text the page hands the game (browser build only). An EM_JS function
// returns `Module.tombeckCString(text)` (tombeck_pre.js): a malloc'd copy the
// caller owns, or null for JavaScript's null and undefined.
#include <cstdlib>
#include <string>

namespace engine::compat {

// Takes the copy and frees it; null gives "".
inline std::string TakeJsString(char* raw) {
  std::string text(raw ? raw : "");
  std::free(raw);
  return text;
}

}  // namespace engine::compat
