/*
 * Holds the inventory as a list and the selection as an index into it, raising events after a
 * change so that listeners read the new state. Adding merges by definition; consuming may remove
 * the entry and move the selection. The fields are public, so the index is range-checked before it
 * is used.
 */
#include "voxel/voxel_player.h"

#include <algorithm>

#include "engine/engine.h"
#include "voxel/voxel_world.h"

namespace voxel {
namespace {

// The one the accessor answers with: the running engine's.
struct PlayerFound {
  engine::Ref<VoxelPlayer> player;
};
engine::Ref<VoxelPlayer>& Slot() { return engine::ClassWide<PlayerFound>().player; }

}  // namespace

VoxelPlayer* VoxelPlayer::Instance() { return Slot().Get(); }

void VoxelPlayer::Awake() { Slot() = this; }

void VoxelPlayer::OnDestroy() {
  if (Slot().Get() == this) Slot().Reset();
}

InventoryItem* VoxelPlayer::GetSelectedItem() {
  // Points into the vector, so adding or consuming an item can invalidate it.
  return HasValidSelection() ? &items[static_cast<std::size_t>(selectedItemIndex)] : nullptr;
}

void VoxelPlayer::SelectItem(int index) {
  if (index < 0 || index >= static_cast<int>(items.size()) || index == selectedItemIndex) return;
  selectedItemIndex = index;
  OnSelectedItemChanged.Invoke();
}

void VoxelPlayer::AddInventoryItem(std::shared_ptr<ItemDefinition> item, float quantity) {
  if (!item || quantity <= 0) return;
  // Matches the same definition object, not an equal name.
  auto it = std::find_if(items.begin(), items.end(), [&](const InventoryItem& i) { return i.item == item; });
  if (it != items.end()) {
    it->quantity += quantity;
  } else {
    items.push_back({std::move(item), quantity});
    // Raises no selection event; listeners learn of the new index through OnItemsChanged below.
    if (!HasValidSelection()) selectedItemIndex = static_cast<int>(items.size()) - 1;
  }
  OnItemsChanged.Invoke();
}

bool VoxelPlayer::ConsumeItem() {
  InventoryItem* selected = GetSelectedItem();
  if (!selected) return false;
  selected->quantity -= 1;
  // Quantities may be fractions: 0.5 drops to -0.5 and the entry goes too.
  if (selected->quantity <= 0) {
    items.erase(items.begin() + selectedItemIndex);
    // The index stays and names the following item, unless the last entry went: index 2 of three
    // becomes min(2, 1) = 1, and a sole item gives min(0, -1) = -1, no selection.
    selectedItemIndex = std::min(selectedItemIndex, static_cast<int>(items.size()) - 1);
    OnSelectedItemChanged.Invoke();
  }
  OnItemsChanged.Invoke();
  return true;
}

float VoxelPlayer::GetItemQuantity(const ItemDefinition* item) const {
  float q = 0;
  for (const auto& i : items)
    if (i.item.get() == item) q += i.quantity;
  return q;
}

const InventoryItem* VoxelPlayer::ModelItem(int number) const {
  VoxelWorld* world = VoxelWorld::Instance();
  if (!world || number < 0 || number >= static_cast<int>(world->modelItems.size())) return nullptr;
  return &world->modelItems[static_cast<std::size_t>(number)];
}

}  // namespace voxel
