// The voxel world on the headless engine:
//   - chunks re-meshed for one placed block: inside a chunk, on a chunk's
//     face, at a chunk's corner (the neighbours whose border faces change are
//     refreshed too), and for a house's 88 blocks placed in one frame (the
//     refresh requests merge per chunk); time is the placement with its
//     lighting and meshing in the frame's LateUpdate;
//   - resident memory of a world generated and meshed around the player at
//     view distance 8, against the game's 4 (each in a fresh child process,
//     so that neither inherits the other's heap).
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <memory>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "voxel/voxel_world.h"

namespace {

struct World {
  explicit World(int viewDistance) {
    engine.BeginBatch();
    world = engine.CreateGameObject("World")->AddComponent<voxel::VoxelWorld>();
    world->settings.viewDistance = viewDistance;
    world->settings.viewDistanceVertical = 2;
    world->settings.saveFileName = "";
    world->settings.modelList = "";
    world->settings.terrain.seed = 11;
    anchor = engine.CreateGameObject("Player");
    engine.EndBatch();
    anchor->transform()->SetPosition({8, 20, 8});
    world->SetAnchor(anchor->transform());
    world->GenerateAroundAnchorNow();
    engine.Tick(1.0 / 60);
  }
  engine::Engine engine;
  voxel::VoxelWorld* world = nullptr;
  engine::GameObject* anchor = nullptr;
};

// Cells above the ground at x, z of chunk (0, 1, 0): local 8 is inside, 0 a
// face, (0, 0, 0) a corner shared by eight chunks.
const glm::vec3 kCells[] = {{8, 24, 8}, {0, 24, 8}, {0, 16, 0}};
const char* const kWhere[] = {"inside", "face", "corner"};

void BM_ChunksRemeshedPerBlock(benchmark::State& state) {
  World w(2);
  const glm::vec3 cell = kCells[state.range(0)];
  const auto* brick = w.world->GetVoxelDefinition("Brick");
  int remeshed = 0;
  bool place = true;
  for (auto _ : state) {
    if (place)
      w.world->VoxelPlace(cell, brick, true, brick->tintColor);
    else
      w.world->VoxelDestroy(cell);
    remeshed = w.world->PendingRefreshCount();
    w.engine.Tick(1.0 / 60);
    place = !place;
  }
  state.SetLabel(kWhere[state.range(0)]);
  state.counters["chunks_remeshed"] = remeshed;
}
BENCHMARK(BM_ChunksRemeshedPerBlock)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_ChunksRemeshedHouseInOneFrame(benchmark::State& state) {
  World w(2);
  const auto* brick = w.world->GetVoxelDefinition("Brick");
  int remeshed = 0, blocks = 0;
  bool place = true;
  for (auto _ : state) {
    blocks = 0;
    // A 5 x 6 x 5 shell across the corner of four chunks, as the Cottage's 88.
    for (int y = 0; y < 6; ++y)
      for (int z = -2; z <= 2; ++z)
        for (int x = -2; x <= 2; ++x) {
          if (!(x == -2 || x == 2 || z == -2 || z == 2 || y == 0 || y == 5)) continue;
          const glm::vec3 c(x, 20 + y, z);
          if (place)
            w.world->VoxelPlace(c, brick, true, brick->tintColor);
          else
            w.world->VoxelDestroy(c);
          ++blocks;
        }
    remeshed = w.world->PendingRefreshCount();
    w.engine.Tick(1.0 / 60);
    place = !place;
  }
  state.counters["blocks"] = blocks;
  state.counters["chunks_remeshed"] = remeshed;
}
BENCHMARK(BM_ChunksRemeshedHouseInOneFrame)->Unit(benchmark::kMicrosecond);

long ResidentKb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

void BM_ResidentMemory(benchmark::State& state) {
  const int viewDistance = static_cast<int>(state.range(0));
  long kb[4] = {0, 0, 0, 0};
  for (auto _ : state) {
    int fds[2];
    if (pipe(fds) != 0) {
      state.SkipWithError("pipe");
      return;
    }
    const pid_t pid = fork();
    if (pid == 0) {
      close(fds[0]);
      long out[4];
      out[0] = ResidentKb();
      {
        World w(viewDistance);
        for (int i = 0; i < 120; ++i) w.engine.Tick(1.0 / 60);  // every refresh done
        out[1] = ResidentKb();
        int chunks = 0;
        for (int x = -viewDistance; x <= viewDistance; ++x)
          for (int y = -2; y <= 2; ++y)
            for (int z = -viewDistance; z <= viewDistance; ++z)
              chunks += w.world->IsLoaded(glm::ivec3(x * 16 + 8, y * 16 + 20, z * 16 + 8));
        out[2] = chunks;
        std::size_t cells = 0;
        for (const voxel::Chunk* c : w.world->map().All()) cells += c->StorageBytes();
        out[3] = static_cast<long>(cells / 1024);
      }
      [[maybe_unused]] auto n = write(fds[1], out, sizeof out);
      _exit(0);
    }
    close(fds[1]);
    [[maybe_unused]] auto n = read(fds[0], kb, sizeof kb);
    close(fds[0]);
    waitpid(pid, nullptr, 0);
  }
  state.counters["view_distance"] = viewDistance;
  state.counters["resident_MB"] = static_cast<double>(kb[1] - kb[0]) / 1024.0;
  state.counters["chunks_loaded"] = static_cast<double>(kb[2]);
  // The chunks' cell storage against what whole 12-byte voxels took for as
  // many chunks.
  const double whole = static_cast<double>(kb[2]) * voxel::kChunkVoxels * sizeof(voxel::Voxel) / (1024.0 * 1024.0);
  state.counters["cells_MB"] = static_cast<double>(kb[3]) / 1024.0;
  state.counters["whole_voxels_MB"] = whole;
  state.counters["ratio"] = kb[3] > 0 ? whole / (static_cast<double>(kb[3]) / 1024.0) : 0;
}
BENCHMARK(BM_ResidentMemory)->Arg(4)->Arg(8)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
