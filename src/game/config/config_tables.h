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
// import error logs one error line and gives empty: the loader keeps waiting
// for the table, so the boot stops at that step with its reason in the log.
template <class Table>
std::shared_ptr<Table> LoadTableAsset(const std::string& assetPath);

}  // namespace tombeck
