// The world's start: every chunk around the player is generated or loaded,
// then lit and meshed once, and what it shows is what refreshing each chunk
// on its own until nothing changes would show (light across borders, faces
// culled against neighbours, corner shading at borders).
#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <tuple>

#include "voxel/mesh.h"
#include "world_fixture.h"

namespace voxel {
namespace {

using testing::WorldTest;

struct ChunkLook {
  std::vector<std::uint8_t> light;   // sunlight and torch light of every cell
  std::vector<MeshVertex> vertices;  // every sub-mesh, in order
  bool operator==(const ChunkLook& o) const {
    return light == o.light && vertices.size() == o.vertices.size() &&
           (vertices.empty() ||
            std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(MeshVertex)) == 0);
  }
};

struct CoordLess {
  bool operator()(ChunkCoord a, ChunkCoord b) const { return std::tie(a.y, a.z, a.x) < std::tie(b.y, b.z, b.x); }
};
using WorldLook = std::map<ChunkCoord, ChunkLook, CoordLess>;

WorldLook Look(const VoxelWorld& world) {
  WorldLook look;
  for (Chunk* c : world.map().All()) {
    ChunkLook& l = look[c->coord()];
    for (int i = 0; i < kChunkVoxels; ++i) {
      const Voxel v = c->voxel(i);
      l.light.push_back(v.light);
      l.light.push_back(v.torchLight);
    }
    if (!c->mesh) continue;
    for (const SubMesh* s : {&c->mesh->opaque, &c->mesh->transparent, &c->mesh->water, &c->mesh->cutout}) {
      const std::vector<MeshVertex> vertices = Vertices(*s);
      l.vertices.insert(l.vertices.end(), vertices.begin(), vertices.end());
    }
  }
  return look;
}

// Cells whose light differs, as "(x, y, z)" strings, for a readable failure.
std::vector<std::string> LightDiff(const WorldLook& a, const WorldLook& b) {
  std::vector<std::string> out;
  for (const auto& [coord, look] : a) {
    auto it = b.find(coord);
    if (it == b.end()) {
      out.push_back("missing chunk");
      continue;
    }
    for (int i = 0; i < kChunkVoxels && out.size() < 8; ++i)
      for (int f = 0; f < 2; ++f)
        if (look.light[static_cast<std::size_t>(2 * i + f)] != it->second.light[static_cast<std::size_t>(2 * i + f)]) {
          const Cell c = ChunkOrigin(coord) + LocalOfIndex(i);
          out.push_back((f ? "torch (" : "sun (") + std::to_string(c.x) + ", " + std::to_string(c.y) + ", " +
                        std::to_string(c.z) + ")");
        }
  }
  return out;
}

class WorldStartTest : public WorldTest {
 protected:
  // A saved world with roofs across chunk borders (light reaches under them
  // from the sides, through more than one chunk) and a torch beside a border.
  void SaveRoofedWorld() {
    MakeWorld(Trees);
    const VoxelDefinition* stone = world->GetVoxelDefinition("Stone");
    for (int x = 4; x <= 27; ++x)
      for (int z = 4; z <= 27; ++z) world->VoxelPlace(glm::vec3(x, 10, z), stone, false, kWhite);
    for (int x = -10; x <= 12; ++x)
      for (int z = -10; z <= 12; ++z) world->VoxelPlace(glm::vec3(x, 16, z), stone, false, kWhite);
    VoxelHitInfo ground;
    ground.voxelCenter = {15, 4, 8};
    ground.normal = {0, 1, 0};
    ASSERT_TRUE(world->TorchAttach(ground));
    Tick();
    ASSERT_TRUE(world->SaveGame());
    StartEngine();
  }
  static void Trees(WorldSettings& s) {
    s.terrain.treeChance = 0.03f;
    s.terrain.grassChance = 0.05f;
  }
  // Starts with the view area lit `litPerFrame` chunks a frame; `onFrame`
  // runs after each frame. No frame lights or meshes more than its share.
  void StartAround(glm::vec3 at, int litPerFrame = 32, const std::function<void()>& onFrame = {}) {
    MakeWorld([&](WorldSettings& s) {
      Trees(s);
      s.generateAroundAnchor = true;
      s.viewDistance = 2;
      s.viewDistanceVertical = 1;
      s.maxChunksPerFrame = 8;
      s.maxChunksLitPerFrame = litPerFrame;
    });
    player = engine->CreateGameObject("Player");
    player->transform()->SetPosition(at);
    world->SetAnchor(player->transform());
    RunUntilRendered(onFrame);
  }
  void RunUntilRendered(const std::function<void()>& onFrame = {}) {
    int lightingFrames = 0;
    for (int frame = 0; frame < 300 && !AllRendered(); ++frame) {
      const auto [lit, meshed] = Work();
      Tick();
      const auto [litAfter, meshedAfter] = Work();
      EXPECT_LE(litAfter - lit, static_cast<std::uint64_t>(world->settings.maxChunksLitPerFrame)) << "frame " << frame;
      EXPECT_LE(meshedAfter - meshed, static_cast<std::uint64_t>(world->settings.maxChunksPerFrame))
          << "frame " << frame;
      lightingFrames += litAfter > lit;
      if (onFrame) onFrame();
    }
    ASSERT_TRUE(AllRendered());
    lightingFramesSeen = lightingFrames;
  }
  std::pair<std::uint64_t, std::uint64_t> Work() const {
    std::uint64_t lit = 0, meshed = 0;
    for (const Chunk* c : world->map().All()) lit += c->lightRevision, meshed += c->meshRevision;
    return {lit, meshed};
  }
  // Refreshing each chunk on its own, top layer first, against its neighbours
  // as they stand: a world whose light and meshes are settled comes out of it
  // unchanged.
  void ExpectSweepChangesNothing() {
    const WorldLook before = Look(*world);
    std::vector<Chunk*> chunks = world->map().All();
    std::sort(chunks.begin(), chunks.end(), [](const Chunk* a, const Chunk* b) {
      return a->coord().y != b->coord().y ? a->coord().y > b->coord().y : CoordLess{}(a->coord(), b->coord());
    });
    for (Chunk* c : chunks) world->RefreshNow(c);
    const WorldLook swept = Look(*world);
    EXPECT_EQ(LightDiff(before, swept), std::vector<std::string>{});
    for (const auto& [coord, look] : before)
      EXPECT_TRUE(look == swept.at(coord)) << "chunk " << coord.x << ", " << coord.y << ", " << coord.z;
  }
  engine::GameObject* player = nullptr;
  std::size_t expectedChunks = 75;  // 5 x 5 chunks, 3 high
  int lightingFramesSeen = 0;
  bool AllRendered() const {
    if (world->map().Count() < expectedChunks || world->PendingRefreshCount() > 0 || world->PendingViewAreaCount() > 0)
      return false;
    for (Chunk* c : world->map().All())
      if (!c->isRendered()) return false;
    return true;
  }
};

class WorldStartLitPerFrameTest : public WorldStartTest, public ::testing::WithParamInterface<int> {};

// One chunk a frame puts every layer's lighting in frames of its own, so a
// mesh made before the light around it is final shows; a budget larger than
// the view area lights it in one frame.
TEST_P(WorldStartLitPerFrameTest, EachChunkIsLitAndMeshedOnceAndShowsWhatRefreshingUntilStableShows) {
  SaveRoofedWorld();
  StartAround({16, 8, 16}, GetParam());
  EXPECT_EQ(world->map().Count(), 75u);  // 5 x 5 chunks, 3 high
  EXPECT_GE(lightingFramesSeen, (75 + GetParam() - 1) / GetParam());
  int loaded = 0;
  for (Chunk* c : world->map().All()) {
    loaded += c->isModified();
    EXPECT_EQ(c->lightRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
    EXPECT_EQ(c->meshRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
  }
  EXPECT_GE(loaded, 6);  // the roofs came from the save
  ExpectSweepChangesNothing();

  // The roof's shade and the torch are there: the comparison looked at real light.
  EXPECT_LT(At({16, 9, 16})->light, 15);
  EXPECT_GT(At({16, 9, 16})->light, 0);
  EXPECT_GT(At({16, 5, 8})->torchLight, 10);
}
INSTANTIATE_TEST_SUITE_P(Budgets, WorldStartLitPerFrameTest, ::testing::Values(1, 10, 1000));

TEST_F(WorldStartTest, AChunkChangedBeforeItsTurnIsLitOnceWithTheChange) {
  // One chunk a frame: the top layer takes 25 frames, the ground's layer is
  // still to light when the block goes in.
  bool placed = false;
  StartAround({16, 8, 16}, 1, [&] {
    if (placed || Work().first == 0) return;
    placed = true;
    ASSERT_FALSE(world->map().ChunkAt({20, 6, 20})->isLit());
    ASSERT_TRUE(world->VoxelPlace(glm::vec3(20, 6, 20), world->GetVoxelDefinition("Stone"), false, kWhite));
  });
  ASSERT_TRUE(placed);
  for (Chunk* c : world->map().All()) {
    EXPECT_EQ(c->lightRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
    EXPECT_EQ(c->meshRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
  }
  EXPECT_LT(At({20, 5, 20})->light, 15);  // its shade
  ExpectSweepChangesNothing();
}

// The view area is walked once: a chunk something else makes while the
// start is under way (here a block set there without a refresh, before its
// turn to be generated) still joins the view area's group.
TEST_F(WorldStartTest, AChunkMadeAheadOfItsTurnJoinsTheStart) {
  bool placed = false;
  StartAround({16, 8, 16}, 32, [&] {
    if (placed) return;
    placed = true;
    ASSERT_EQ(world->map().ChunkAt({56, 6, 56}), nullptr);  // the far corner is not made yet
    ASSERT_TRUE(world->VoxelPlace(glm::vec3(56, 6, 56), world->GetVoxelDefinition("Stone"), false, kWhite, 1, 0,
                                  /*refresh=*/false));
  });
  ASSERT_TRUE(placed);
  for (Chunk* c : world->map().All()) {
    EXPECT_EQ(c->lightRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
    EXPECT_EQ(c->meshRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
  }
  ExpectSweepChangesNothing();
}

TEST_F(WorldStartTest, AStepOverAChunkBorderRefreshesTheNewChunksAndTheirNeighboursOnce) {
  SaveRoofedWorld();
  StartAround({16, 8, 16}, 4);
  player->transform()->SetPosition({32, 8, 16});  // one chunk east: a new row of 5 x 3
  expectedChunks = 90;
  RunUntilRendered();
  EXPECT_EQ(world->map().Count(), 90u);
  for (Chunk* c : world->map().All()) {
    const int x = c->coord().x;
    const std::uint64_t expected = x == 3 ? 2u : 1u;  // beside the new row (x = 4) or not
    EXPECT_EQ(c->lightRevision, expected) << "chunk " << x << ", " << c->coord().y << ", " << c->coord().z;
    EXPECT_EQ(c->meshRevision, expected) << "chunk " << x << ", " << c->coord().y << ", " << c->coord().z;
  }
  ExpectSweepChangesNothing();
}

}  // namespace
}  // namespace voxel
