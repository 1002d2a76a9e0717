#pragma once
// InventoryBar: the visible face of the world's default HUD. One tappable
// slot per inventory item, in the block's own colour, with the selected slot
// framed. It follows the default HUD's inventory panel (shown or hidden with
// it) and the player's items and selection; tapping a slot selects it.
#include <vector>

#include <glm/vec4.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace voxel {
class VoxelHud;
class VoxelPlayer;
}  // namespace voxel

namespace tombeck {

class InventoryBar : public engine::Component {
 public:
  engine::Ref<voxel::VoxelHud> hud;
  engine::Ref<voxel::VoxelPlayer> player;
  float slotSize = 64;  // canvas units; smaller where the bar is narrower than its slots
  float slotGap = 8;
  // The touch controls' Bag button (which toggles the bar) and its label:
  // while the bar is hidden the button is lit and reads "Blocks", so a player
  // who lost the bar (a shop visit hides it) sees how to bring it back.
  engine::Ref<engine::Image> bagButton;
  engine::Ref<engine::Text> bagLabel;
  static constexpr const char* kBagShownLabel = "Bag";
  static constexpr const char* kBagHiddenLabel = "Blocks";

  int shownSlots() const { return static_cast<int>(slots_.size()); }

 protected:
  void Update() override;

 private:
  void Rebuild();
  float laid_width_ = -1;  // the bar's width the slots were laid out for
  void ShowSelection();
  void ShowBagHint(bool barVisible);

  int bag_hint_shown_ = -1;  // -1 unknown, 0 hint off, 1 on
  glm::vec4 bag_colour_{0};
  glm::vec4 bag_label_colour_{1};

  struct Slot {
    engine::Ref<engine::Image> frame;
    engine::Ref<engine::Text> count;
  };
  std::vector<Slot> slots_;
  std::vector<const void*> shown_items_;
  std::vector<float> shown_counts_;
  int shown_selection_ = -2;
};

}  // namespace tombeck
