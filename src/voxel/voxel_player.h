#pragma once
// The player: the inventory (items with quantities), the selected item, and
// the strength of a hit. One per scene, reached through Instance().
#include <memory>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "voxel/item_definition.h"

namespace voxel {

class VoxelPlayer : public engine::Component {
 public:
  std::vector<InventoryItem> items;
  int selectedItemIndex = -1;
  int hitDamage = 3;      // resistance points one hit takes
  float hitDelay = 0.2f;  // seconds between hits while fire is held

  static VoxelPlayer* Instance();

  // The selected item, or nullptr when the index is out of range.
  InventoryItem* GetSelectedItem();
  bool HasValidSelection() const {
    return selectedItemIndex >= 0 && selectedItemIndex < static_cast<int>(items.size());
  }
  void SelectItem(int index);
  // Adds to an item of the same definition, or appends one (selected if none is).
  void AddInventoryItem(std::shared_ptr<ItemDefinition> item, float quantity);
  // One of the selected item; an item used up leaves the inventory and the
  // selection moves to its neighbour. False when nothing is selected.
  bool ConsumeItem();
  float GetItemQuantity(const ItemDefinition* item) const;
  // Entry `number` of the world's ordered model list, or nullptr.
  const InventoryItem* ModelItem(int number) const;

  engine::Event<> OnItemsChanged;
  engine::Event<> OnSelectedItemChanged;

 protected:
  void Awake() override;
  void OnDestroy() override;
};

}  // namespace voxel
