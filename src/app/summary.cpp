#include "app/summary.h"

#include <nlohmann/json.hpp>

#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "game/data/data_path.h"

namespace app {

std::string DocumentSummary() {
  std::string text;
  try {
    if (!engine::Engine::Instance().HasStorage() || !engine::PlayerPrefs::HasKey(tombeck::DataPath::DataKey))
      return "no saved game yet";
    text = engine::PlayerPrefs::GetString(tombeck::DataPath::DataKey);
  } catch (const engine::StorageError& e) {
    return std::string("the saved game cannot be read now (") + e.what() + ")";
  }
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return "the saved game cannot be read";
  const auto& inventory = doc.value("inventory", nlohmann::json::object());
  const auto& builder = doc.value("playerBuilder", nlohmann::json::object());
  const auto houses = builder.value("modelBuilders", nlohmann::json::array()).size();
  const auto pending = builder.value("posBuilder", nlohmann::json::array()).size();
  const auto built = builder.value("posComplete", nlohmann::json::array()).size();
  std::string line = "gold " + std::to_string(inventory.value("potion", 0)) + "$, experience " +
                     std::to_string(inventory.value("experience", 0)) + ", level " +
                     std::to_string(inventory.value("level", 0)) + ", houses placed " + std::to_string(houses);
  if (pending > 0) line += ", under construction " + std::to_string(built) + "/" + std::to_string(built + pending);
  return line;
}

}  // namespace app
