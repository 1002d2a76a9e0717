#include "game/config/config_tables.h"

#include "engine/debug_log.h"
#include "engine/file_read.h"
#include "engine/resources.h"
#include "game/config/config_house.h"
#include "game/config/config_level.h"

namespace tombeck {

// A table that cannot be read is named with its line and column and comes
// back empty: the boot waits for the table to exist, so a missing one would
// stop the game at its loading screen for good, while every reader copes
// with no rows (an empty shop, no level bar).
// The shipped tables hold a few hundred rows; a file far above that is not one.
constexpr std::size_t kMaxTableBytes = 4u << 20;

template <class Table>
std::shared_ptr<Table> LoadTableAsset(const std::string& assetPath) {
  auto table = std::make_shared<Table>();
  table->name = assetPath;
  table->OnEnable();
  const std::string file = engine::Resources::AssetFile(assetPath + ".csv");
  std::string text;
  try {
    text = engine::ReadRegularFile(file, kMaxTableBytes);
  } catch (const engine::FileReadError& e) {
    engine::Debug::LogError("table " + assetPath + ": " + e.what() + "; the game goes on without its rows");
    return table;
  }
  try {
    table->ImportData(text);
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string(e.what()) + "; the game goes on without its rows");
    return table;
  }
  if (table->GetAllRecord().empty())
    engine::Debug::LogWarning("table " + assetPath + ": " + file + " has no rows below its header");
  return table;
}

template std::shared_ptr<ConfigHouse> LoadTableAsset<ConfigHouse>(const std::string&);
template std::shared_ptr<ConfigLevel> LoadTableAsset<ConfigLevel>(const std::string&);

void RegisterConfigTables(engine::ResourceRegistry& registry) {
  registry.RegisterAsset<ConfigHouse>(kConfigHousePath, [] { return LoadTableAsset<ConfigHouse>(kConfigHousePath); });
  registry.RegisterAsset<ConfigLevel>(kConfigLevelPath, [] { return LoadTableAsset<ConfigLevel>(kConfigLevelPath); });
}

}  // namespace tombeck
