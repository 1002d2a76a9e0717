#pragma once
// The configuration tables as assets of the engine: "DataTable/ConfigHouse"
// and "DataTable/ConfigLevel", imported from the shipped CSV files
// (assets/DataTable/<name>.csv) when the asset is first loaded.
#include <memory>
#include <string>

namespace engine {
class ResourceRegistry;
}

namespace tombeck {

inline constexpr const char* kConfigHousePath = "DataTable/ConfigHouse";
inline constexpr const char* kConfigLevelPath = "DataTable/ConfigLevel";

// The app calls this once before the boot chain runs.
void RegisterConfigTables(engine::ResourceRegistry& registry);

// Reads assets/<assetPath>.csv into a new, active table. A missing file or an
// import error logs one error line (table, line, column, what) and gives the
// table without rows, so the boot goes on and the game starts.
template <class Table>
std::shared_ptr<Table> LoadTableAsset(const std::string& assetPath);

}  // namespace tombeck
