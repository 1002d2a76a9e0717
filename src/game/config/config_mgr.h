#pragma once
// ConfigMgr: loads the house and level tables at start-up and hands them out.
// Both are empty until GetData has found them; afterwards they stay loaded
// and unchanged for the run.
#include <memory>

#include "engine/callback.h"
#include "engine/routine.h"
#include "game/config/config_house.h"
#include "game/config/config_level.h"
#include "game/frame/base/singleton.h"

namespace tombeck {

class ConfigMgr : public Varnholt::Base::DesignPattern::SceneSingleton<ConfigMgr> {
 public:
  // A step routine: loads "DataTable/ConfigHouse", waits until it is there,
  // the same for "DataTable/ConfigLevel", then calls back once. A table that
  // cannot be loaded is logged and waited for, so the callback never comes.
  engine::Routine GetData(engine::Callback actionCallback);
  // Starts GetData on this manager's object.
  void Init(engine::Callback actionCallback);

  const std::shared_ptr<ConfigHouse>& _ConfigHouse() const { return _configHouse; }
  const std::shared_ptr<ConfigLevel>& _ConfigLevel() const { return _configLevel; }

 private:
  std::shared_ptr<ConfigHouse> _configHouse;
  std::shared_ptr<ConfigLevel> _configLevel;
};

}  // namespace tombeck
