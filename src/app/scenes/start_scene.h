#pragma once
// Scene 1: the home and settings screens over the player's world, which turns
// slowly behind them.
namespace app {

void CreateStartScene();

}  // namespace app
