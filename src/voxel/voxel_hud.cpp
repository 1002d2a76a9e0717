/*
 * Mirrors the player's inventory as scene objects: one slot per item under a panel, and a marker
 * at the selected index. Player events only set a dirty flag and Update does the rebuild, so
 * several changes between two updates cost one refresh. Awake makes the panel and marker if they
 * are not set, before Start subscribes and fills them. Instance answers with the HUD that woke
 * last.
 */
#include "voxel/voxel_hud.h"

#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/input_controller.h"
#include "voxel/voxel_player.h"

namespace voxel {
namespace {

// The one the accessor answers with: the running engine's.
struct HudFound {
  engine::Ref<VoxelHud> hud;
};
engine::Ref<VoxelHud>& Slot() { return engine::ClassWide<HudFound>().hud; }

}  // namespace

VoxelHud* VoxelHud::Instance() { return Slot().Get(); }

void VoxelHud::Awake() {
  Slot() = this;
  auto& engine = engine::Engine::Instance();
  if (!inventoryPanel) {
    inventoryPanel = engine.CreateGameObject("InventoryPanel", transform());
    inventoryPanel->SetActive(false);
  }
  if (!itemSelectMarker) itemSelectMarker = engine.CreateGameObject("ItemSelect", transform());
}

void VoxelHud::Start() {
  if (VoxelPlayer* p = VoxelPlayer::Instance()) {
    items_listener_ = p->OnItemsChanged.Add([this] { dirty_ = true; });
    selection_listener_ = p->OnSelectedItemChanged.Add([this] { dirty_ = true; });
  }
  RefreshInventory();
  OnHudStart();
}

void VoxelHud::OnDestroy() {
  if (VoxelPlayer* p = VoxelPlayer::Instance()) {
    p->OnItemsChanged.Remove(items_listener_);
    p->OnSelectedItemChanged.Remove(selection_listener_);
  }
  // A HUD woken later may hold the slot by now, and this one must not clear it.
  if (Slot().Get() == this) Slot().Reset();
}

void VoxelHud::Update() {
  if (InputController* in = InputController::Instance()) {
    in->BeginFrameIfNeeded();
    if (in->GetButtonDown(InputButton::Inventory)) ToggleInventory();
  }
  VoxelPlayer* p = VoxelPlayer::Instance();
  // Comparing the index also catches a selection written straight to the player's public field,
  // which raises no event.
  if (dirty_ || (p && p->selectedItemIndex != shown_selection_)) RefreshInventory();
}

void VoxelHud::ShowInventory(bool show) {
  if (auto* panel = inventoryPanel.Get()) panel->SetActive(show);
}

void VoxelHud::ToggleInventory() { ShowInventory(!IsInventoryVisible()); }

bool VoxelHud::IsInventoryVisible() const {
  auto* panel = inventoryPanel.Get();
  return panel && panel->activeSelf();
}

int VoxelHud::slotCount() const {
  auto* panel = inventoryPanel.Get();
  if (!panel) return 0;
  int n = 0;
  // A refresh destroys the old slots; those still listed as children are skipped, so they are not
  // counted beside the new ones.
  for (engine::GameObject* child : panel->ChildObjects()) n += child->isDestroyed() ? 0 : 1;
  return n;
}

void VoxelHud::RefreshInventory() {
  dirty_ = false;
  auto* panel = inventoryPanel.Get();
  VoxelPlayer* p = VoxelPlayer::Instance();
  if (!panel) return;
  for (engine::GameObject* child : panel->ChildObjects()) engine::Destroy(child);
  if (p) {
    for (std::size_t i = 0; i < p->items.size(); ++i) {
      const auto& item = p->items[i];
      auto* slot = engine::Engine::Instance().CreateGameObject(
          "Slot_" + std::to_string(i) + "_" + (item.item ? item.item->name : std::string("?")), panel->transform());
      // With the default spacing of 64, item 2 sits at x = 128.
      slot->transform()->SetLocalPosition({static_cast<float>(i) * slotSpacing, 0, 0});
    }
  }
  PlaceMarker();
}

void VoxelHud::PlaceMarker() {
  VoxelPlayer* p = VoxelPlayer::Instance();
  // Keeps the raw index, -1 included, so that Update's comparison settles; only the marker's
  // position treats a negative index as slot 0.
  shown_selection_ = p ? p->selectedItemIndex : -1;
  if (auto* marker = itemSelectMarker.Get())
    marker->transform()->SetLocalPosition(
        {static_cast<float>(shown_selection_ < 0 ? 0 : shown_selection_) * slotSpacing, 0, 0});
}

}  // namespace voxel
