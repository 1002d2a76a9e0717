/*
 * Keeps a row of item slots in step with the player by polling. Update compares what was last
 * shown with the player's items, counts and selection and with the bar's width, and rebuilds all
 * the slots when items, counts or width differ. A changed selection alone only recolours the
 * frames. Rebuild and ShowSelection use the player unchecked, so they rely on Update having found
 * it first.
 */
#include "game/ui/inventory_bar.h"

#include <cmath>
#include <string>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/ui/screen_style.h"
#include "voxel/item_definition.h"
#include "voxel/voxel_hud.h"
#include "voxel/voxel_player.h"

namespace tombeck {
namespace {

using screen_style::kPanelLight;
using screen_style::kPrimary;

glm::vec4 ColorOf(const voxel::ItemDefinition* item) {
  // Sets all four components, so a slot without an item is a half transparent grey.
  if (!item) return glm::vec4(0.5f);
  const voxel::Color32 c = item->color;
  return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1};
}

std::string CountLabel(const voxel::InventoryItem& item) {
  // Very large stocks (unlimited building) read as a sign, not a number.
  if (item.quantity >= 9999) return "";
  // Part quantities are rounded down: 2.7 reads as "2".
  return std::to_string(static_cast<long>(std::floor(item.quantity)));
}

}  // namespace

void InventoryBar::Update() {
  auto* h = hud.Get();
  auto* p = player.Get();
  const bool visible = h && p && h->IsInventoryVisible();
  // Runs before the early return, because the hint is needed just when the bar is hidden. A
  // missing HUD or player counts as hidden too.
  ShowBagHint(visible);
  for (engine::GameObject* child : gameObject()->ChildObjects()) child->SetActive(visible);
  if (!visible) return;

  bool changed = shown_items_.size() != p->items.size();
  // Once the sizes differ the loop does not run, so the shown lists are never indexed past their
  // end.
  for (std::size_t i = 0; !changed && i < p->items.size(); ++i)
    changed = shown_items_[i] != p->items[i].item.get() || shown_counts_[i] != p->items[i].quantity;
  // The slots shrink to the bar's width (a tablet's or a portrait phone's bar is narrower).
  if (auto* rect = GetComponent<engine::RectTransform>(); rect && rect->size().x != laid_width_) changed = true;
  if (changed) Rebuild();
  if (shown_selection_ != p->selectedItemIndex) ShowSelection();
}

void InventoryBar::ShowBagHint(bool barVisible) {
  const int hint = barVisible ? 0 : 1;
  if (hint == bag_hint_shown_) return;
  engine::Image* button = bagButton.Get();
  engine::Text* label = bagLabel.Get();
  // The first call gets here with either hint value, as neither equals -1. The original colours
  // are taken now, before the button is first lit, to be restored later.
  if (bag_hint_shown_ == -1) {
    if (button) bag_colour_ = button->color;
    if (label) bag_label_colour_ = label->color;
  }
  bag_hint_shown_ = hint;
  if (button) button->color = hint ? kPrimary : bag_colour_;
  if (label) {
    label->text = hint ? kBagHiddenLabel : kBagShownLabel;
    label->color = hint ? screen_style::kDarkLabel : bag_label_colour_;  // readable on the lit button
  }
}

void InventoryBar::Rebuild() {
  for (engine::GameObject* child : gameObject()->ChildObjects()) engine::Destroy(child);
  slots_.clear();
  shown_items_.clear();
  shown_counts_.clear();
  // Forgets the shown selection, so that Update goes on to colour the new frames.
  shown_selection_ = -2;
  auto* p = player.Get();
  const int n = static_cast<int>(p->items.size());
  auto* rect = GetComponent<engine::RectTransform>();
  laid_width_ = rect ? rect->size().x : 0;
  float size = slotSize, gap = slotGap;
  const float full = n * slotSize + (n - 1) * slotGap;
  // Slots and gaps shrink by one factor. Ten slots of 64 with gaps of 8 need 712; in a bar 356
  // wide the factor is 0.5, giving slots of 32 and gaps of 4, with the first centre at -162.
  if (rect && n > 0 && full > laid_width_ && laid_width_ > 0) {
    size *= laid_width_ / full;
    gap *= laid_width_ / full;
  }
  const float width = n * size + (n - 1) * gap;
  for (int i = 0; i < n; ++i) {
    const auto& item = p->items[static_cast<std::size_t>(i)];
    const glm::vec2 at(-width / 2 + size / 2 + static_cast<float>(i) * (size + gap), 0);
    auto* frame = engine::CreateImage("InventorySlot_" + std::to_string(i), transform(),
                                      engine::UiLayout::At({0.5f, 0.5f}, at, {size, size}), kPanelLight, "rounded");
    auto* swatch = engine::CreateImage("Block", frame->transform(), engine::UiLayout::Fill(10),
                                       ColorOf(item.item.get()), "rounded");
    // Lets a tap on the swatch reach the frame, which carries the button.
    swatch->raycastTarget = false;
    auto* count = engine::CreateText("Count", frame->transform(), engine::UiLayout::At({1, 0}, {-6, 4}, {70, 28}),
                                     CountLabel(item), 22);
    count->alignment = engine::TextAnchor::LowerRight;
    engine::GameObject* frame_object = frame->gameObject();
    auto* button = frame_object->AddComponent<engine::Button>();
    // The player is looked up at the time of the tap, so a slot that outlives it does nothing.
    button->onClick.Add([this, i] {
      if (auto* owner = player.Get()) owner->SelectItem(i);
    });
    slots_.push_back(Slot{engine::Ref<engine::Image>(frame), engine::Ref<engine::Text>(count)});
    shown_items_.push_back(item.item.get());
    shown_counts_.push_back(item.quantity);
  }
}

void InventoryBar::ShowSelection() {
  shown_selection_ = player->selectedItemIndex;
  for (std::size_t i = 0; i < slots_.size(); ++i)
    if (auto* frame = slots_[i].frame.Get())
      frame->color = static_cast<int>(i) == shown_selection_ ? kPrimary : kPanelLight;
}

}  // namespace tombeck
