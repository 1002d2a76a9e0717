#include "app/scenes/world_settings.h"

namespace app {
namespace {
unsigned world_seed = kDefaultWorldSeed;
}

void SetWorldSeed(unsigned seed) { world_seed = seed; }

voxel::WorldSettings GameWorldSettings() {
  voxel::WorldSettings s;
  s.terrain.seed = world_seed;
  s.terrain.seaLevel = 2;
  s.terrain.baseHeight = 5;
  s.terrain.hillHeight = 6;
  // Open country with a few trees: room to build, something to look at.
  s.terrain.treeChance = 0.0025f;
  s.terrain.grassChance = 0.05f;
  s.viewDistance = 4;
  s.saveFileName = "world";
  s.loadSavedGame = true;
  return s;
}

}  // namespace app
