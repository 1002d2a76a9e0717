#pragma once
// Inventory items: what the player holds and what the world lists as models.
#include <memory>
#include <string>
#include <vector>

#include "voxel/color32.h"

namespace voxel {

struct VoxelDefinition;
struct ModelDefinition;

enum class ItemCategory { Voxel, Torch, Model, General };

struct ItemDefinition {
  std::string name;
  ItemCategory category = ItemCategory::General;
  VoxelDefinition* voxelType = nullptr;  // Voxel items
  ModelDefinition* model = nullptr;      // Model items
  Color32 color = kWhite;                // how the inventory shows it
  std::string useSound;                  // played when the held item is used for a hit
  std::string pickupSound;
};

struct InventoryItem {
  std::shared_ptr<ItemDefinition> item;
  float quantity = 0;
};

}  // namespace voxel
