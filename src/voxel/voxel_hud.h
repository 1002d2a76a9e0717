#pragma once
// The world's default HUD: an inventory panel with one slot object per item
// and a marker on the selected slot, as plain scene objects (a renderer or a
// UI layer draws them). The inventory button toggles the panel.
//
// A game adds its own behaviour by overriding OnHudStart (runs at the end of
// Start, e.g. to subscribe to the game's notifications).
#include <string>

#include "engine/component.h"
#include "engine/event.h"

namespace voxel {

class VoxelHud : public engine::Component {
 public:
  engine::Ref<engine::GameObject> inventoryPanel;    // "InventoryPanel", made when not set
  engine::Ref<engine::GameObject> itemSelectMarker;  // "ItemSelect", made when not set
  float slotSpacing = 64;                            // canvas units between slots

  static VoxelHud* Instance();

  void ShowInventory(bool show);
  void ToggleInventory();
  bool IsInventoryVisible() const;
  // Rebuilds the slots from the player's inventory and moves the marker.
  void RefreshInventory();
  int slotCount() const;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  virtual void OnHudStart() {}

 private:
  void PlaceMarker();
  int shown_selection_ = -2;
  engine::ListenerId items_listener_ = 0, selection_listener_ = 0;
  bool dirty_ = true;
};

}  // namespace voxel
