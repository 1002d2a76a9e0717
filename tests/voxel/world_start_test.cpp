// The world's start: every chunk around the player is generated or loaded,
// then lit and meshed once, and what it shows is what refreshing each chunk
// on its own until nothing changes would show (light across borders, faces
// culled against neighbours, corner shading at borders).
#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

#include "voxel/mesh.h"
#include "world_fixture.h"

namespace voxel {
namespace {

using testing::WorldTest;

struct ChunkLook {
  std::vector<std::uint8_t> light;  // sunlight and torch light of every cell
  std::vector<MeshVertex> vertices;  // every sub-mesh, in order
  bool operator==(const ChunkLook& o) const {
    return light == o.light && vertices.size() == o.vertices.size() &&
           (vertices.empty() ||
            std::memcmp(vertices.data(), o.vertices.data(), vertices.size() * sizeof(MeshVertex)) == 0);
  }
};

struct CoordLess {
  bool operator()(ChunkCoord a, ChunkCoord b) const {
    return std::tie(a.y, a.z, a.x) < std::tie(b.y, b.z, b.x);
  }
};
using WorldLook = std::map<ChunkCoord, ChunkLook, CoordLess>;

WorldLook Look(const VoxelWorld& world) {
  WorldLook look;
  for (Chunk* c : world.map().All()) {
    ChunkLook& l = look[c->coord()];
    for (const Voxel& v : c->voxels()) {
      l.light.push_back(v.light);
      l.light.push_back(v.torchLight);
    }
    if (!c->mesh) continue;
    for (const SubMesh* s : {&c->mesh->opaque, &c->mesh->transparent, &c->mesh->water, &c->mesh->cutout})
      l.vertices.insert(l.vertices.end(), s->vertices.begin(), s->vertices.end());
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
  void StartAround(glm::vec3 at) {
    MakeWorld([](WorldSettings& s) {
      Trees(s);
      s.generateAroundAnchor = true;
      s.viewDistance = 2;
      s.viewDistanceVertical = 1;
      s.maxChunksPerFrame = 8;
    });
    auto* player = engine->CreateGameObject("Player");
    player->transform()->SetPosition(at);
    world->SetAnchor(player->transform());
    for (int frame = 0; frame < 60 && !AllRendered(); ++frame) Tick();
    ASSERT_TRUE(AllRendered());
  }
  bool AllRendered() const {
    if (world->map().Count() < 75u || world->PendingRefreshCount() > 0) return false;
    for (Chunk* c : world->map().All())
      if (!c->isRendered()) return false;
    return true;
  }
};

TEST_F(WorldStartTest, EachChunkIsLitAndMeshedOnceAndShowsWhatRefreshingUntilStableShows) {
  SaveRoofedWorld();
  StartAround({16, 8, 16});
  EXPECT_EQ(world->map().Count(), 75u);  // 5 x 5 chunks, 3 high
  int loaded = 0;
  for (Chunk* c : world->map().All()) {
    loaded += c->modified();
    EXPECT_EQ(c->lightRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
    EXPECT_EQ(c->meshRevision, 1u) << "chunk " << c->coord().x << ", " << c->coord().y << ", " << c->coord().z;
  }
  EXPECT_GE(loaded, 6);  // the roofs came from the save
  const WorldLook started = Look(*world);

  // The slow way: each chunk refreshed on its own, top layer first, against
  // its neighbours as they stand. Refreshing like that until a sweep changes
  // nothing is the reference; a start that got there leaves the sweep nothing
  // to change.
  std::vector<Chunk*> chunks = world->map().All();
  std::sort(chunks.begin(), chunks.end(), [](const Chunk* a, const Chunk* b) {
    return a->coord().y != b->coord().y ? a->coord().y > b->coord().y : CoordLess{}(a->coord(), b->coord());
  });
  for (Chunk* c : chunks) world->ChunkRefreshNow(c);
  const WorldLook swept = Look(*world);
  EXPECT_EQ(LightDiff(started, swept), std::vector<std::string>{});
  for (const auto& [coord, look] : started)
    EXPECT_TRUE(look == swept.at(coord)) << "chunk " << coord.x << ", " << coord.y << ", " << coord.z;

  // The roof's shade and the torch are there: the comparison looked at real light.
  EXPECT_LT(At({16, 9, 16})->light, 15);
  EXPECT_GT(At({16, 9, 16})->light, 0);
  EXPECT_GT(At({16, 5, 8})->torchLight, 10);
}

}  // namespace
}  // namespace voxel
