#pragma once
// The starting stock: the items a player holds in the game scene, a table of
// item names (the voxel types' names, "Torch", …) and counts. A block kind
// that is added to the voxel type table is held by the player only once it is
// listed here too; the order is the inventory bar's.
#include <span>

namespace voxel {
class VoxelPlayer;
class VoxelWorld;
}  // namespace voxel

namespace tombeck {

struct StockRow {
  const char* item;  // an item of the world (VoxelWorld::items) by name
  float count;
};

// The shipped stock: enough kinds to build any house, and torches.
std::span<const StockRow> StartingStock();

// Gives the player each row's item in table order. A row that names no item
// of the world is logged as an error (the name and the row) and skipped, so
// a misspelt name shows instead of a block silently missing from the bar.
// Returns the rows given.
int GiveStartingStock(const voxel::VoxelWorld& world, voxel::VoxelPlayer& player,
                      std::span<const StockRow> rows = StartingStock());

}  // namespace tombeck
