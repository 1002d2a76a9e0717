#pragma once
// The settings of the game's voxel world, shared by the scenes that show it.
#include "voxel/voxel_world.h"

namespace app {

// The seed of a new world; --seed sets it before the first scene loads.
void SetWorldSeed(unsigned seed);
voxel::WorldSettings GameWorldSettings();

}  // namespace app
