#pragma once
// Scene 0: the boot object. BootMgr and every manager that must outlive scene
// loads live on it (data store and API, tables, ads, analytics, remote
// configuration, the loader with its loading screen), so the start and game
// scenes find them through their singleton accessors.
namespace app {

void CreateBootScene();

}  // namespace app
