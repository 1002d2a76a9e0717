#pragma once
// The settings of the game's voxel world, shared by the scenes that show it.
#include "voxel/voxel_world.h"

namespace app {

// The seed of a new world: SetUpGame sets it for each game it sets up (--seed,
// else the default), so a game never takes the seed of one set up before it.
inline constexpr unsigned kDefaultWorldSeed = 20261223;
void SetWorldSeed(unsigned seed);
voxel::WorldSettings GameWorldSettings();

}  // namespace app
