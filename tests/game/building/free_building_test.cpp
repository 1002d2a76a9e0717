// The voxel branch of the build action away from a house under construction:
// the free-building rules a tap follows (promotion, the dirt under a block,
// plants and water, turning to face the player, the player in the way).
#include <gtest/gtest.h>

#include "build_fixture.h"

namespace {

using buildtest::BuildFixture;

// Each test holds an item, sets the crosshair hit by hand instead of casting a ray, taps once per
// placement and then reads the cells back.
class FreeBuildingTest : public BuildFixture {
 protected:
  void SetUp() override {
    BuildFixture::SetUp();
    Start();
    world->SetAnchor(control->transform());
  }
  // The hit type is read from the world at this moment, so a block the tap should meet has to be
  // placed before this call.
  void Crosshair(glm::vec3 block, glm::vec3 normal) {
    control->crosshairOnBlock = true;
    control->crosshairHitInfo.voxelCenter = block;
    control->crosshairHitInfo.normal = normal;
    const auto v = At(block);
    control->crosshairHitInfo.type = v ? world->TypeOf(*v) : nullptr;
  }
  void Tap(glm::vec3 forward = {0, 0, 1}) { control->DoBuild(control->cameraPosition(), forward, glm::vec3(0), -1); }
  // An absent cell and a cell without a type both give "", so a check against "" can't tell them
  // apart.
  std::string TypeAt(glm::vec3 p) {
    const auto v = At(p);
    const voxel::VoxelDefinition* t = v ? world->TypeOf(*v) : nullptr;
    return t ? t->name : "";
  }
  float Held() { return player->GetSelectedItem() ? player->GetSelectedItem()->quantity : 0; }
};

TEST_F(FreeBuildingTest, GrassOnGrassTurnsTheGroundBelowToDirt) {
  Hold("Grass", 5);
  Crosshair({0, 4, 0}, {0, 1, 0});
  Tap();
  EXPECT_EQ(TypeAt({0, 4, 0}), "Dirt");
  EXPECT_EQ(TypeAt({0, 5, 0}), "Grass");
  EXPECT_EQ(Held(), 4);
}

TEST_F(FreeBuildingTest, ASlabOnASlabPromotesTheHitCell) {
  Hold("CobbleSlab", 5);
  world->VoxelPlace({2, 5, 0}, world->GetVoxelDefinition("CobbleSlab"), false, voxel::kWhite);
  Crosshair({2, 5, 0}, {0, 1, 0});
  Tap();
  EXPECT_EQ(TypeAt({2, 5, 0}), "Cobblestone");
  // The second slab merges into the hit cell instead of stacking, so the cell above stays without
  // a type.
  EXPECT_EQ(TypeAt({2, 6, 0}), "");
  EXPECT_TRUE(engine::Debug::Contains("(2.0, 5.0, 0.0) -------------------- 3"));
}

TEST_F(FreeBuildingTest, NothingGoesOnTopOfAPlant) {
  Hold("Brick", 5);
  world->VoxelPlace({3, 5, 0}, world->GetVoxelDefinition("TallGrass"), false, voxel::kWhite);
  Crosshair({3, 5, 0}, {0, 1, 0});
  Tap();
  EXPECT_EQ(TypeAt({3, 6, 0}), "");
  EXPECT_EQ(Held(), 5) << "a refused placement uses nothing";
}

TEST_F(FreeBuildingTest, WaterIsPouredAheadWhenTheCrosshairHitsNothing) {
  Hold("Water", 5);
  control->crosshairOnBlock = false;
  Tap({0, 0, 1});
  EXPECT_EQ(TypeAt(control->cameraPosition() + glm::vec3(0, 0, 3)), "Water");
}

TEST_F(FreeBuildingTest, FacingTypesTurnTowardsThePlayer) {
  struct Case {
    glm::vec3 forward;
    int turns;
  };
  // The larger horizontal component picks the turn: (1, 0, 0.2) counts as +x and gives 1. The 0.2
  // keeps each direction off the exact axis.
  const Case cases[] = {{{1, 0, 0.2f}, 1}, {{-1, 0, 0.2f}, 3}, {{0.2f, 0, -1}, 2}, {{0.2f, 0, 1}, 0}};
  float x = 4;
  for (const auto& c : cases) {
    Hold("Planks", 5);
    Crosshair({x, 4, 6}, {0, 1, 0});
    Tap(c.forward);
    const auto v = At({x, 5, 6});
    // Stops the test before a missing cell is dereferenced below.
    ASSERT_TRUE(v && !v->IsEmpty());
    EXPECT_EQ(v->rotation(), c.turns) << c.forward.x << "," << c.forward.z;
    // Two cells on, so each case builds on ground the previous one left alone.
    x += 2;
  }
}

TEST_F(FreeBuildingTest, ThePlayerInTheWayCancelsThePlacement) {
  Tick(10);  // standing on the ground
  Hold("Brick", 5);
  int cancels = 0;
  world->OnSound.Add([&](const std::string& name, glm::vec3) { cancels += name == control->cancelSound ? 1 : 0; });
  const glm::vec3 feet = control->feet();
  // The hit block is the one under the feet, so its upward normal aims the brick at the cell the
  // player stands in.
  Crosshair(glm::round(feet) - glm::vec3(0, 1, 0), {0, 1, 0});
  Tap();
  EXPECT_EQ(cancels, 1);
  EXPECT_EQ(Held(), 5);
}

}  // namespace
