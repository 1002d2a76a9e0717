#pragma once
// The script hooks of the game itself: the view and the character of the game
// scene, the world's voxels, ads and analytics. Only the screenshot hook is the
// host's to add.
#include "app/script/script_runner.h"

namespace app {

ScriptHooks GameScriptHooks();

}  // namespace app
