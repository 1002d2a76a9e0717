// The starting stock: every shipped row names an item the world has, rows go
// to the inventory in table order, and a row naming no item is an error that
// names it while the others are still given.
#include "game/config/starting_stock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/debug_log.h"
#include "support/engine_fixture.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace {

class StartingStockTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    engine->BeginBatch();
    auto* go = engine->CreateGameObject("World");
    world = go->AddComponent<voxel::VoxelWorld>();
    world->settings.MakeBareFlat();
    world->settings.saveFileName.clear();
    player = go->AddComponent<voxel::VoxelPlayer>();
    engine->EndBatch();
    engine::Debug::Clear();
  }
  std::vector<std::string> Held() const {
    std::vector<std::string> names;
    for (const auto& i : player->items) names.push_back(i.item->name);
    return names;
  }
  voxel::VoxelWorld* world = nullptr;
  voxel::VoxelPlayer* player = nullptr;
};

TEST_F(StartingStockTest, EveryShippedRowNamesAnItemOfTheWorld) {
  const auto rows = tombeck::StartingStock();
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(tombeck::GiveStartingStock(*world, *player), static_cast<int>(rows.size()));
  EXPECT_EQ(testsupport::LogErrors(), std::vector<std::string>{});
  ASSERT_EQ(player->items.size(), rows.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(player->items[i].item->name, rows[i].item);
    EXPECT_EQ(player->items[i].quantity, rows[i].count);
  }
}

TEST_F(StartingStockTest, ARowNamingNoItemIsLoggedAndTheOthersAreGivenInOrder) {
  const tombeck::StockRow rows[] = {{"Brick", 5}, {"NoSuchBlock", 3}, {"Torch", 2}, {"Brick", 1}};
  EXPECT_EQ(tombeck::GiveStartingStock(*world, *player, rows), 3);
  EXPECT_EQ(Held(), (std::vector<std::string>{"Brick", "Torch"}));
  EXPECT_EQ(player->GetItemQuantity(world->GetItemDefinition("Brick").get()), 6);
  EXPECT_EQ(testsupport::LogErrors(),
            std::vector<std::string>{"starting stock, row 2: no item named 'NoSuchBlock'; the player does not get it"});
}

}  // namespace
