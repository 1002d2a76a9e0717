/*
 * Runs the player's inventory and the HUD that shows it against a world in a headless engine. The
 * fixture makes the world before the player, so a test can look up item definitions and hand them
 * straight to the inventory. Inventory results are checked as soon as a call returns, while HUD
 * results are checked after a Tick, which gives the HUD a frame to pick up the change.
 */
#include "voxel/voxel_player.h"

#include "voxel/input_controller.h"
#include "voxel/voxel_hud.h"
#include "world_fixture.h"

namespace voxel {
namespace {

class PlayerTest : public testing::WorldTest {
 protected:
  VoxelPlayer* player = nullptr;
  void SetUp() override {
    WorldTest::SetUp();
    MakeWorld();
    engine->BeginBatch();
    player = engine->CreateGameObject("Player")->AddComponent<VoxelPlayer>();
    engine->EndBatch();
  }
};

TEST_F(PlayerTest, InventoryConsumesOneAndDropsUsedUpItems) {
  auto brick = world->ItemForVoxel(world->GetVoxelDefinition("Brick"));
  auto torch = world->GetItemDefinition("Torch");
  ASSERT_TRUE(brick && torch);
  EXPECT_EQ(torch->category, ItemCategory::Torch);
  EXPECT_FALSE(player->ConsumeItem());
  player->AddInventoryItem(brick, 2);
  player->AddInventoryItem(torch, 1);
  // These bricks join the stack already held, 2 + 1 = 3, so three calls leave two entries.
  player->AddInventoryItem(brick, 1);
  ASSERT_EQ(player->items.size(), 2u);
  EXPECT_EQ(player->selectedItemIndex, 0);
  EXPECT_EQ(player->GetItemQuantity(brick.get()), 3);
  // Consuming the single torch removes its entry, which leaves index 1 past the end of the list;
  // the selection has to fall back to 0, the bricks.
  player->SelectItem(1);
  EXPECT_TRUE(player->ConsumeItem());  // the last torch
  ASSERT_EQ(player->items.size(), 1u);
  EXPECT_EQ(player->selectedItemIndex, 0);
  EXPECT_EQ(player->GetSelectedItem()->item, brick);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(player->ConsumeItem());
  EXPECT_TRUE(player->items.empty());
  EXPECT_EQ(player->selectedItemIndex, -1);
  EXPECT_EQ(player->GetSelectedItem(), nullptr);
  // The model lookup reads the world's ordered model list.
  ASSERT_NE(player->ModelItem(2), nullptr);
  EXPECT_EQ(player->ModelItem(2)->item->model, world->models[2].get());
  EXPECT_EQ(player->ModelItem(99), nullptr);
}

class ButtonInput : public InputController {
 public:
  bool press = false;

 protected:
  void UpdateInputState() override {
    // Clearing the flag as it is read limits a press to one input update; left set, it would press
    // again next frame and toggle the inventory back.
    if (std::exchange(press, false)) PressDown(InputButton::Inventory);
  }
};

class GameHud : public VoxelHud {
 public:
  int started = 0;

 protected:
  void OnHudStart() override { ++started; }
};

TEST_F(PlayerTest, HudShowsASlotPerItemMarksTheSelectionAndTogglesOnTheInventoryButton) {
  player->AddInventoryItem(world->GetItemDefinition("Brick"), 5);
  player->AddInventoryItem(world->GetItemDefinition("Glass"), 5);
  engine->BeginBatch();
  auto* input = engine->CreateGameObject("Input")->AddComponent<ButtonInput>();
  auto* hud = engine->CreateGameObject("Hud")->AddComponent<GameHud>();
  engine->EndBatch();
  Tick();
  EXPECT_EQ(hud->started, 1);
  EXPECT_EQ(hud->slotCount(), 2);
  EXPECT_FALSE(hud->IsInventoryVisible());
  input->press = true;
  Tick();
  EXPECT_TRUE(hud->IsInventoryVisible());
  Tick();
  EXPECT_TRUE(hud->IsInventoryVisible());  // Down lasts one frame: one toggle
  player->SelectItem(1);
  Tick();
  EXPECT_EQ(hud->itemSelectMarker->transform()->localPosition().x, hud->slotSpacing);
  player->AddInventoryItem(world->GetItemDefinition("Torch"), 1);
  Tick();
  EXPECT_EQ(hud->slotCount(), 3);
}

}  // namespace
}  // namespace voxel
