#pragma once
// Scene 2: the world, the player with the build gates, build mode with its
// camera poses and outline cube, the HUD and house shop, the touch controls,
// the default HUD's inventory.
namespace app {

void CreateGameScene();

}  // namespace app
