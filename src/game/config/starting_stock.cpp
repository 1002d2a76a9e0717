/*
 * Holds the fixed table of starting items and hands a table's rows to a player, looking each name
 * up in the world first.
 */
#include "game/config/starting_stock.h"

#include <string>

#include "engine/debug_log.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace tombeck {
namespace {

// Building is unlimited in the game scene, so the counts only need to outlast
// any house.
constexpr StockRow kStartingStock[] = {
    {"Planks", 9999}, {"Brick", 9999}, {"Stone", 9999},       {"Plaster", 9999}, {"RoofTile", 9999},
    {"Glass", 9999},  {"Wood", 9999},  {"Cobblestone", 9999}, {"Torch", 9999},
};

}  // namespace

// The span views a constant array with static lifetime, so callers may keep it.
std::span<const StockRow> StartingStock() { return kStartingStock; }

int GiveStartingStock(const voxel::VoxelWorld& world, voxel::VoxelPlayer& player, std::span<const StockRow> rows) {
  int given = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // A failed lookup skips just its own row: with one bad name among nine rows, the other eight
    // are given and 8 is returned.
    if (auto item = world.GetItemDefinition(rows[row].item)) {
      player.AddInventoryItem(item, rows[row].count);
      ++given;
    } else {
      engine::Debug::LogError("starting stock, row " + std::to_string(row + 1) + ": no item named '" + rows[row].item +
                              "'; the player does not get it");
    }
  }
  return given;
}

}  // namespace tombeck
