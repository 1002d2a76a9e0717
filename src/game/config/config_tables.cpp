#include "game/config/config_tables.h"

#include <fstream>
#include <sstream>

#include "engine/debug_log.h"
#include "engine/resources.h"
#include "game/config/config_house.h"
#include "game/config/config_level.h"

namespace tombeck {

// A table that cannot be read is named with its line and column and comes
// back empty: the boot waits for the table to exist, so a missing one would
// stop the game at its loading screen for good, while every reader copes
// with no rows (an empty shop, no level bar).
template <class Table>
std::shared_ptr<Table> LoadTableAsset(const std::string& assetPath) {
  auto table = std::make_shared<Table>();
  table->name = assetPath;
  table->OnEnable();
  const std::string file = engine::Resources::AssetFile(assetPath + ".csv");
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::Debug::LogError("table " + assetPath + ": cannot open " + file + "; the game goes on without its rows");
    return table;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    table->ImportData(text.str());
  } catch (const std::exception& e) {
    engine::Debug::LogError(std::string(e.what()) + "; the game goes on without its rows");
  }
  return table;
}

template std::shared_ptr<ConfigHouse> LoadTableAsset<ConfigHouse>(const std::string&);
template std::shared_ptr<ConfigLevel> LoadTableAsset<ConfigLevel>(const std::string&);

void RegisterConfigTables(engine::ResourceRegistry& registry) {
  registry.RegisterAsset<ConfigHouse>(kConfigHousePath, [] { return LoadTableAsset<ConfigHouse>(kConfigHousePath); });
  registry.RegisterAsset<ConfigLevel>(kConfigLevelPath, [] { return LoadTableAsset<ConfigLevel>(kConfigLevelPath); });
}

}  // namespace tombeck
