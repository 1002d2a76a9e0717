// The order in which chunks are lit and meshed, on empty chunks and a work
// log: requests merged and lit top first before any mesh, face neighbours
// read when the frame's work starts, border refreshes held while generating,
// and the view area's group lit once and meshed only once its light is final.
#include "voxel/chunk_refresh_scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <tuple>

#include "voxel/voxel_map.h"

namespace voxel {
namespace {

std::string Name(const Chunk& c) {
  return std::to_string(c.coord().x) + "," + std::to_string(c.coord().y) + "," + std::to_string(c.coord().z);
}

struct ChunkOrder {
  bool operator()(ChunkCoord a, ChunkCoord b) const { return std::tie(a.x, a.y, a.z) < std::tie(b.x, b.y, b.z); }
};

// Records every call; lighting and meshing set the flags the world's would.
class WorkLog : public ChunkRefreshWork {
 public:
  void Populate(Chunk& chunk) override { chunk.Set(ChunkFlags::Populated); }
  void Light(Chunk& chunk) override {
    chunk.Set(ChunkFlags::Lit);
    ++lit[chunk.coord()];
    log.push_back("light " + Name(chunk));
  }
  void SpreadLight(const std::vector<Chunk*>& from, const std::unordered_set<const Chunk*>& members) override {
    for (const Chunk* c : from) EXPECT_TRUE(members.count(c)) << "spreading from a chunk outside the members";
    log.push_back("spread " + std::to_string(from.size()) + " in " + std::to_string(members.size()));
  }
  void Mesh(Chunk& chunk) override {
    chunk.Set(ChunkFlags::Rendered);
    ++meshed[chunk.coord()];
    log.push_back("mesh " + Name(chunk));
    meshOrder.push_back(chunk.coord());
  }
  std::vector<std::string> log;
  std::vector<ChunkCoord> meshOrder;
  std::map<ChunkCoord, int, ChunkOrder> lit, meshed;
};

class ChunkRefreshSchedulerTest : public ::testing::Test {
 protected:
  Chunk* At(int x, int y, int z) { return map.GetOrCreateChunk({x, y, z}); }
  // Chunks x, z in [-r, r], y in [0, layers).
  std::vector<Chunk*> Block(int r, int layers) {
    std::vector<Chunk*> out;
    for (int y = 0; y < layers; ++y)
      for (int z = -r; z <= r; ++z)
        for (int x = -r; x <= r; ++x) out.push_back(At(x, y, z));
    return out;
  }
  std::vector<std::string> TakeLog() { return std::exchange(work.log, {}); }
  VoxelMap map;
  WorkLog work;
  ChunkRefreshScheduler scheduler{map, work};
};

TEST_F(ChunkRefreshSchedulerTest, RequestsAreMergedAndTheFramesChunksAreLitTopFirstBeforeAnyIsMeshed) {
  Chunk* low = At(0, 0, 0);
  Chunk* high = At(0, 1, 0);
  scheduler.Request(low);
  scheduler.Request(high);
  scheduler.Request(low);
  scheduler.Request(nullptr);
  EXPECT_EQ(scheduler.PendingRequestCount(), 2);
  EXPECT_TRUE(scheduler.Scheduled(low));
  scheduler.Run(8, 32, {0, 0, 0});
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{"light 0,1,0", "light 0,0,0", "spread 2 in 2", "mesh 0,1,0", "mesh 0,0,0"}));
  EXPECT_EQ(scheduler.PendingRequestCount(), 0);
  EXPECT_FALSE(low->isInQueue());
  scheduler.Run(8, 32, {0, 0, 0});
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});  // done once
  scheduler.Request(low);                            // and can be asked again
  scheduler.Run(8, 32, {0, 0, 0});
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"light 0,0,0", "spread 1 in 1", "mesh 0,0,0"}));
}

TEST_F(ChunkRefreshSchedulerTest, FaceNeighboursAreTheOnesRenderedWhenTheFramesWorkStarts) {
  Chunk* centre = At(0, 0, 0);
  At(1, 0, 0)->Set(ChunkFlags::Rendered);
  At(-1, 0, 0);                            // not rendered: left alone
  At(1, 1, 0)->Set(ChunkFlags::Rendered);  // diagonal: not a face neighbour
  scheduler.RequestWithFaceNeighbours(centre);
  scheduler.RequestWithFaceNeighbours(centre);
  At(0, 0, 1)->Set(ChunkFlags::Rendered);  // rendered after the request, before the work
  scheduler.Run(8, 32, {0, 0, 0});
  std::vector<std::string> log = TakeLog();
  std::sort(log.begin(), log.end());
  EXPECT_EQ(log, (std::vector<std::string>{"light 0,0,0", "light 0,0,1", "light 1,0,0", "mesh 0,0,0", "mesh 0,0,1",
                                           "mesh 1,0,0", "spread 3 in 3"}));
  EXPECT_FALSE(centre->Has(ChunkFlags::NeedsEvaluation));
}

TEST_F(ChunkRefreshSchedulerTest, BorderRefreshesWhileGeneratingWaitForTheNextGroup) {
  Chunk* rendered = At(0, 0, 0);
  rendered->Set(ChunkFlags::Rendered);
  scheduler.SetGenerating(true);
  scheduler.RequestBorder(rendered);
  scheduler.RequestBorder(rendered);
  scheduler.SetGenerating(false);
  scheduler.Run(8, 32, {0, 0, 0});
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});  // held
  scheduler.FormGroup({At(0, 1, 0)}, {0, 0, 0});
  EXPECT_EQ(scheduler.PendingGroupCount(), 4);  // two to light, two to mesh
  scheduler.Run(8, 32, {0, 0, 0});
  EXPECT_EQ(work.lit[ChunkCoord(0, 0, 0)], 1);
  EXPECT_EQ(work.meshed[ChunkCoord(0, 0, 0)], 1);
  EXPECT_EQ(scheduler.PendingGroupCount(), 0);

  // Outside generation a border refresh is an ordinary request.
  TakeLog();
  scheduler.RequestBorder(rendered);
  EXPECT_EQ(scheduler.PendingRequestCount(), 1);
}

struct Budgets {
  int light, mesh;
};

class ChunkRefreshGroupTest : public ChunkRefreshSchedulerTest, public ::testing::WithParamInterface<Budgets> {};

// Each chunk of the group is lit once, top layer first and nearest first in a
// layer; it is meshed once, after every chunk of its own layer and the two
// below it was lit, and no frame does more than its budgets.
TEST_P(ChunkRefreshGroupTest, EachChunkIsLitOnceTopFirstAndMeshedOnceItsLightIsFinal) {
  const Budgets b = GetParam();
  const std::vector<Chunk*> chunks = Block(1, 5);
  scheduler.FormGroup(chunks, {0, 0, 0});
  EXPECT_TRUE(scheduler.GroupLighting());
  int frames = 0;
  for (; frames < 200 && scheduler.PendingGroupCount() > 0; ++frames) {
    const std::size_t before = work.log.size();
    scheduler.Run(b.mesh, b.light, {0, 0, 0});
    int lit = 0, meshed = 0;
    for (std::size_t i = before; i < work.log.size(); ++i) {
      const std::string& line = work.log[i];
      if (line.rfind("light ", 0) == 0) {
        ++lit;
      } else if (line.rfind("mesh ", 0) == 0) {
        ++meshed;
        int x, y, z;
        ASSERT_EQ(std::sscanf(line.c_str(), "mesh %d,%d,%d", &x, &y, &z), 3);
        for (Chunk* c : chunks)
          if (c->coord().y >= y - 2) {
            EXPECT_TRUE(c->isLit()) << line << " before " << Name(*c) << " was lit";
          }
      }
    }
    if (b.light >= 0) {
      EXPECT_LE(lit, b.light);
    }
    if (b.mesh >= 0) {
      EXPECT_LE(meshed, b.mesh);
    }
  }
  EXPECT_EQ(scheduler.PendingGroupCount(), 0);
  EXPECT_FALSE(scheduler.GroupLighting());
  for (Chunk* c : chunks) {
    EXPECT_EQ(work.lit[c->coord()], 1) << Name(*c);
    EXPECT_EQ(work.meshed[c->coord()], 1) << Name(*c);
  }
  // The lighting order: layers from the top, the centre column first in each.
  std::vector<std::string> lights;
  for (const std::string& line : work.log)
    if (line.rfind("light ", 0) == 0) lights.push_back(line);
  ASSERT_EQ(lights.size(), chunks.size());
  EXPECT_EQ(lights.front(), "light 0,4,0");
  EXPECT_EQ(lights[9], "light 0,3,0");
  EXPECT_EQ(lights.back(), "light 1,0,1");  // the farthest corner of the bottom layer
}
INSTANTIATE_TEST_SUITE_P(Budgets, ChunkRefreshGroupTest,
                         ::testing::Values(Budgets{1, 1}, Budgets{4, 2}, Budgets{9, 100}, Budgets{-1, -1}));

TEST_F(ChunkRefreshSchedulerTest, ARequestForAChunkTheGroupHasStillToLightIsLeftToTheGroup) {
  const std::vector<Chunk*> chunks = Block(0, 3);
  scheduler.FormGroup(chunks, {0, 0, 0});
  scheduler.Run(0, 1, {0, 0, 0});  // the top one lit
  scheduler.Request(At(0, 0, 0));  // still waiting
  scheduler.Request(At(0, 2, 0));  // lit already, not yet meshed: lit again, meshed by the group
  EXPECT_TRUE(scheduler.Scheduled(At(0, 0, 0)));
  while (scheduler.PendingGroupCount() > 0 || scheduler.PendingRequestCount() > 0) scheduler.Run(8, 1, {0, 0, 0});
  EXPECT_EQ(work.lit[ChunkCoord(0, 0, 0)], 1);
  EXPECT_EQ(work.lit[ChunkCoord(0, 2, 0)], 2);
  for (Chunk* c : chunks) EXPECT_EQ(work.meshed[c->coord()], 1) << Name(*c);
}

TEST_F(ChunkRefreshSchedulerTest, TheGroupIsMeshedNearestTheCentreAsItMoves) {
  std::vector<Chunk*> row;
  for (int x = -3; x <= 3; ++x) row.push_back(At(x, 0, 0));
  scheduler.FormGroup(row, {0, 0, 0});
  scheduler.LightGroup(-1);
  const ChunkCoord centres[] = {{0, 0, 0}, {0, 0, 0}, {3, 0, 0}, {3, 0, 0}, {-3, 0, 0}, {-3, 0, 0}, {-3, 0, 0}};
  for (const ChunkCoord& c : centres) scheduler.Run(1, 8, c);
  const std::vector<ChunkCoord> expected = {{0, 0, 0},  {-1, 0, 0}, {3, 0, 0}, {2, 0, 0},
                                            {-3, 0, 0}, {-2, 0, 0}, {1, 0, 0}};
  EXPECT_EQ(work.meshOrder, expected);
}

TEST_F(ChunkRefreshSchedulerTest, ARefreshNowTakesTheChunkOutOfTheGroupsMeshing) {
  const std::vector<Chunk*> row = {At(0, 0, 0), At(1, 0, 0)};
  scheduler.FormGroup(row, {0, 0, 0});
  scheduler.LightGroup(-1);
  scheduler.RefreshNow(At(1, 0, 0));
  while (scheduler.PendingGroupCount() > 0) scheduler.Run(8, 8, {0, 0, 0});
  EXPECT_EQ(work.meshed[ChunkCoord(1, 0, 0)], 1);
  EXPECT_EQ(work.meshed[ChunkCoord(0, 0, 0)], 1);
  EXPECT_EQ(work.lit[ChunkCoord(1, 0, 0)], 2);
}

}  // namespace
}  // namespace voxel
