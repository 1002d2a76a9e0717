#pragma once
// Cross-promotion helpers on the platform bridge: is another app installed,
// open it (or its store page), and a reserved review hook. No screen calls
// them; the rate button opens the game's own store page by itself.
#include <string>

namespace tombeck {

class UtilitiesScript {
 public:
  static constexpr const char* kStorePrefix = "market://details?id=";

  // An installed package has exactly this name (case-sensitive). Failures of
  // the bridge propagate to the caller.
  static bool Is_Installed_Application(const std::string& package);
  // Starts the package's launch intent; on any failure opens its store page
  // instead. Never reports failure.
  static void Open_Other_Application(const std::string& package);
  // Reserved: has no effect.
  static void Review_Application(const std::string& idGame);
};

}  // namespace tombeck
