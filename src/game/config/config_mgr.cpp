/*
 * Loads the two tables one after the other in a coroutine and calls back when both exist.
 */
#include "game/config/config_mgr.h"

#include "engine/debug_log.h"
#include "engine/resources.h"
#include "game/config/config_tables.h"

namespace tombeck {
namespace {

template <class Table>
std::shared_ptr<Table> LoadTable(const char* path) {
  auto table = engine::Resources::Load<Table>(path);
  if (!table) engine::Debug::LogError(std::string("ConfigMgr: no table at ") + path + ", waiting for it");
  return table;
}

}  // namespace

// The callback is taken by value so that the coroutine owns it across both waits, after Init has
// returned.
engine::Routine ConfigMgr::GetData(engine::Callback actionCallback) {
  _configHouse = LoadTable<ConfigHouse>(kConfigHousePath);
  // The wait only tests the member again; it does not repeat the load.
  co_await engine::Until{[this] { return _configHouse != nullptr; }};
  _configLevel = LoadTable<ConfigLevel>(kConfigLevelPath);
  co_await engine::Until{[this] { return _configLevel != nullptr; }};
  engine::Call(actionCallback);
}

void ConfigMgr::Init(engine::Callback actionCallback) { StartCoroutine(GetData(std::move(actionCallback))); }

}  // namespace tombeck
