/*
 * Follows the placeholder that stands in for a single voxel while it is damaged, loose or
 * inspected. Damage goes in through a ray hit and heals with time, a loose voxel returns to the
 * grid once the camera no longer sees it, and a debug probe reports on the voxel at its position.
 * All of it depends on engine time, so the tests advance the clock between checks and the order of
 * ticks matters.
 */
#include "voxel/voxel_placeholder.h"

#include "voxel/debug_position.h"
#include "voxel/voxel_camera.h"
#include "world_fixture.h"

namespace voxel {
namespace {

class PlaceholderTest : public testing::WorldTest {
 protected:
  // The ray starts three units above the cell and goes down, so the cells above must be free or
  // the hit lands on a higher one. EXPECT is used because ASSERT cannot return from a function
  // that gives back a value.
  VoxelHitInfo HitAt(Cell c) {
    VoxelHitInfo hit;
    EXPECT_TRUE(world->RayCast(glm::vec3(c) + glm::vec3(0, 3, 0), {0, -1, 0}, 5, hit));
    return hit;
  }
  VoxelCamera* MakeCamera(glm::vec3 at, glm::vec3 euler) {
    auto* go = engine->CreateGameObject("Camera");
    go->transform()->SetPosition(at);
    go->transform()->SetEulerAngles(euler);
    return go->AddComponent<VoxelCamera>();
  }
};

TEST_F(PlaceholderTest, TwoHitsHalfASecondApartHealTwoPointOneSecondsAfterTheSecond) {
  // With a duration of 2, healing falls due a tenth of a second later. The checks at 2.05 and 2.15
  // seconds after the second hit lie on either side of that moment.
  MakeWorld([](WorldSettings& s) { s.damageDuration = 2; });
  const Cell cell(2, 4, 2);
  Chunk* chunk = world->GetOrGenerateChunk(glm::vec3(cell));
  const int full = world->GetVoxelDefinition("Grass")->resistancePoints;
  world->VoxelDamage(HitAt(cell), 3);
  VoxelPlaceholder* ph = world->GetVoxelPlaceholder(chunk, VoxelIndex(LocalOf(cell)), false);
  ASSERT_NE(ph, nullptr);
  EXPECT_EQ(ph->resistancePointsLeft, full - 3);
  EXPECT_TRUE(ph->damageIndicator && ph->damageIndicator->rendererEnabled);
  ph->Recover();  // too early: nothing changes
  EXPECT_EQ(ph->resistancePointsLeft, full - 3);

  TickSeconds(0.5);
  world->VoxelDamage(HitAt(cell), 3);
  // The second hit takes its points from the same placeholder, so the damage adds up to 6.
  EXPECT_EQ(ph->resistancePointsLeft, full - 6);
  TickSeconds(1.6);  // 2.1 after the first hit: the first hit's recovery does not count
  EXPECT_EQ(ph->resistancePointsLeft, full - 6);
  TickSeconds(0.45);  // 2.05 after the second
  EXPECT_EQ(ph->resistancePointsLeft, full - 6);
  TickSeconds(0.1);  // 2.15 after the second
  EXPECT_EQ(ph->resistancePointsLeft, full);
  EXPECT_FALSE(ph->damageIndicator->rendererEnabled);
}

TEST_F(PlaceholderTest, EnoughDamageBreaksTheVoxel) {
  MakeWorld();
  const Cell cell(1, 4, 1);
  Chunk* chunk = world->GetOrGenerateChunk(glm::vec3(cell));
  // The return value is the full 1000 even though the voxel breaks.
  EXPECT_EQ(world->VoxelDamage(HitAt(cell), 1000), 1000);
  EXPECT_TRUE(At(cell)->IsEmpty());
  EXPECT_TRUE(chunk->isModified());
}

TEST_F(PlaceholderTest, DynamicVoxelFarAwayIsConsolidatedAtOnceOneInViewStays) {
  MakeWorld();
  MakeCamera({0, 6, 0}, {0, 0, 0});  // looking along +z
  // Both cells lie straight ahead of the camera, so distance alone decides which one counts as out
  // of view.
  const Cell far(0, 4, 150), near(0, 4, 50);
  world->GetOrGenerateChunk(glm::vec3(far));
  world->GetOrGenerateChunk(glm::vec3(near));
  const std::uint16_t grass = world->voxelDefinitions().FindIndex("Grass");

  VoxelPlaceholder* a = world->VoxelGetDynamic(glm::vec3(far));
  VoxelPlaceholder* b = world->VoxelGetDynamic(glm::vec3(near));
  ASSERT_TRUE(a && b && a->rb && b->rb);
  // Making a voxel dynamic takes it out of the grid, and its cell stays empty until it is
  // consolidated.
  EXPECT_TRUE(At(far)->IsEmpty());
  // A Ref turns false once its object is destroyed. The plain pointers would dangle, so only the
  // Refs are tested from here on.
  engine::Ref<VoxelPlaceholder> ra(a), rb(b);
  a->CancelDynamic();  // the routine's first test runs at once
  b->CancelDynamic();
  Tick();
  EXPECT_FALSE(ra);  // consolidated: back in the grid
  EXPECT_EQ(At(far)->typeIndex, grass);
  TickSeconds(3);
  ASSERT_TRUE(rb);  // still loose, tested every second
  EXPECT_TRUE(At(near)->IsEmpty());
  VoxelCamera::Main()->transform()->SetEulerAngles({0, 180, 0});  // turn away
  // Slightly more than the one second between tests, so at least one test runs after the turn.
  TickSeconds(1.1);
  EXPECT_FALSE(rb);
  EXPECT_EQ(At(near)->typeIndex, grass);
}

TEST_F(PlaceholderTest, ProbeBecomesOneDebugCubeReportingVoxel291) {
  MakeWorld();
  world->GetOrGenerateChunk({0, 0, 0});
  auto* probe = engine->CreateGameObject("Probe");
  probe->transform()->SetPosition({3, 1, 2});  // index 1*256 + 2*16 + 3 = 291
  probe->AddComponent<DebugPosition>();
  Tick(3);
  int cubes = 0;
  DebugPosition* d = nullptr;
  // The cube carries the same component as the probe. Counting over all objects after three frames
  // shows that it does not spawn cubes of its own.
  for (auto* o : engine->Objects())
    if (o->name() == "DEBUG") {
      ++cubes;
      d = o->GetComponent<DebugPosition>();
    }
  EXPECT_EQ(cubes, 1);
  // The component has left the probe, so the values are read from the cube.
  EXPECT_EQ(probe->GetComponent<DebugPosition>(), nullptr);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->voxelIndex, 291);
  EXPECT_EQ(d->px, 3);
  EXPECT_EQ(d->pz, 2);
  EXPECT_EQ(d->py, 1);
  EXPECT_EQ(d->hasContent, 1);
  EXPECT_EQ(d->type, world->GetVoxelDefinition("Dirt"));
  EXPECT_TRUE(d->chunkPopulated);
  EXPECT_TRUE(d->placeholder);
}

}  // namespace
}  // namespace voxel
