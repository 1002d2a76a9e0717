#pragma once
// DataPath: the paths of the player document's nodes, and the store key.
#include <deque>
#include <string>
#include <string_view>

namespace tombeck {

struct DataPath {
  static inline const std::string DataKey = "DataPlayer";  // store key, not a path
  static inline const std::string INFO = "info";
  static inline const std::string INFORemoveAds = "info/removeads";
  static inline const std::string AppInfor = "appinfor";
  static inline const std::string INVENTORY = "inventory";
  static inline const std::string POTION = "inventory/potion";
  static inline const std::string EXPERIENCE = "inventory/experience";
  static inline const std::string LEVEL = "inventory/level";
  static inline const std::string PlayerBuilder = "playerBuilder";
  static inline const std::string ModelBuilder = "playerBuilder/modelBuilders";
  static inline const std::string PosBuilder = "playerBuilder/posBuilder";
};

// Splits at every "/"; empty components stay ("a/" gives "a" and "").
std::deque<std::string> SplitPath(std::string_view path);

}  // namespace tombeck
