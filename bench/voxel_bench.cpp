// Voxel layer costs: the game's greedy mesher (bitmask, from chunk storage)
// against the references on the same chunks (terrain, a house, a checkerboard
// worst case): the cell-by-cell greedy mesher it replaced and the naive
// one-quad-per-face mesher, both on a chunk volume built beforehand (and the
// naive one again with the volume built in the timed loop), and the
// one-quad-per-face output from the bitmask masks, and the greedy and naive
// meshers again called in turn for a ratio that holds while the machine's
// speed swings; terrain generation, saving and loading 100 modified chunks,
// and the world's start.
// Time per iteration is per chunk; "quads" counts what a mesher produced.
// The world's start is timed whole: the game's world on the headless engine,
// frames ticked until every chunk within view distance 8 is lit and meshed;
// "lightings" and "meshings" count the refresh work it took, "longest_frame_ms"
// is the slowest of those frames.
// Lighting is timed on the chunks of that start (view distance 8, the game's
// terrain), lit top down, by the byte-array lighting and by the plain one in
// the same run: all chunks, and the surface chunks alone (those holding cells
// that stop light and cells that do not). Time is the byte-array lighting's
// per chunk, the median of three rounds; "plain_us" the plain one's,
// "speedup" the ratio.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "app/scenes/world_settings.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "platform/desktop/sqlite_storage.h"
#include "voxel/chunk_mesher.h"
#include "voxel/chunk_store.h"
#include "voxel/greedy_by_cell_mesher.h"
#include "voxel/model_loader.h"
#include "voxel/model_math.h"
#include "voxel/naive_mesher.h"
#include "voxel/terrain_generator.h"
#include "voxel/voxel_map.h"
#include "voxel/voxel_world.h"
#include "voxel/world_lighting.h"

namespace {

// Vectors past glibc's mmap threshold (the reference meshers' output, grown
// per call) would come straight from fresh mappings, and each meshing would
// pay page faults whose cost follows the machine's state rather than the
// code: the naive mesher measured 54 to 160 us on the same chunk in one day.
// Fixed thresholds keep them on the heap, for every benchmark alike.
[[maybe_unused]] const bool kSteadyHeap = [] {
  mallopt(M_MMAP_THRESHOLD, 64 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
  return true;
}();

using namespace voxel;

const VoxelDefinitions& Types() {
  static const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  return types;
}

void Light(VoxelMap& map) {
  map.ForEach([](Chunk& c) {
    for (int i = 0; i < kChunkVoxels; ++i) c.SetLight(i, 15, 0);
  });
}

// A chunk to mesh and the map around it.
struct MeshScene {
  const VoxelMap* map;
  const Chunk* chunk;
};

// The busiest surface chunk of the default terrain near the origin (hills,
// shore, trees), with its neighbours generated.
MeshScene TerrainScene() {
  static VoxelMap map;
  static ChunkCoord pick{0, 0, 0};
  static bool made = false;
  if (!made) {
    TerrainGenerator gen({.seed = 1}, Types());
    for (int y = -1; y <= 1; ++y)
      for (int z = -7; z <= 7; ++z)
        for (int x = -7; x <= 7; ++x) gen.Generate(*map.GetOrCreateChunk({x, y, z}));
    Light(map);
    std::size_t most = 0;
    for (int z = -6; z <= 6; ++z)
      for (int x = -6; x <= 6; ++x) {
        const std::size_t q = MeshNaive(BuildChunkVolume(map, Types(), *map.GetChunk({x, 0, z}))).quadCount();
        if (q > most) most = q, pick = {x, 0, z};
      }
    made = true;
  }
  return {&map, map.GetChunk(pick)};
}

// The largest house, written into one chunk.
MeshScene HouseScene() {
  static VoxelMap map;
  static bool made = false;
  if (!made) {
    auto houses = LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt", Types());
    const ModelDefinition& m = *houses.back();
    for (const ModelCell& cell : m.cells) {
      const glm::vec3 at = ModelCellWorldPosition(m, m.CellPosition(cell.cellIndex), 0, {8, 2, 8});
      Chunk* chunk;
      int index;
      map.GetVoxelIndex(at, chunk, index, true);
      chunk->EditVoxel(index, [&](Voxel& v) {
        v.typeIndex = Types().FindIndex(cell.voxelDefinition ? cell.voxelDefinition->name : "Dirt");
        v.hasContent = 1;
        v.opaque = 15;
        v.color = cell.finalColor;
      });
    }
    Light(map);
    made = true;
  }
  return {&map, map.GetChunk({0, 0, 0})};
}

MeshScene CheckerScene() {
  static VoxelMap map;
  static bool made = false;
  if (!made) {
    Chunk* c = map.GetOrCreateChunk({0, 0, 0});
    for (int i = 0; i < kChunkVoxels; ++i) {
      const glm::ivec3 p = LocalOfIndex(i);
      if ((p.x + p.y + p.z) % 2) continue;
      c->SetVoxel(
          i,
          Voxel{.typeIndex = Types().FindIndex("Stone"), .hasContent = 1, .opaque = 15, .light = 15, .color = kWhite});
    }
    made = true;
  }
  return {&map, map.GetChunk({0, 0, 0})};
}

// Meshers that read the chunk's storage themselves, and meshers of a chunk
// volume (built before the clock starts). The naive mesher is timed both
// ways: on its prebuilt volume, and with the volume built from storage in
// the timed loop, like for like with the bitmask meshers.
ChunkMesh GreedyFromStorage(const MeshScene& s) { return MeshGreedy(*s.map, Types(), *s.chunk); }
ChunkMesh FacesFromStorage(const MeshScene& s) { return MeshFacesBitmask(*s.map, Types(), *s.chunk); }
ChunkMesh NaiveFromStorage(const MeshScene& s) { return MeshNaive(BuildChunkVolume(*s.map, Types(), *s.chunk)); }

// The timed loop both kinds share; `quads` is what the mesher produced.
template <class Mesh>
void TimeMeshing(benchmark::State& state, Mesh&& mesh) {
  std::size_t quads = 0;
  for (auto _ : state) {
    ChunkMesh m = mesh();
    quads = m.quadCount();
    benchmark::DoNotOptimize(m);
  }
  state.counters["quads"] = static_cast<double>(quads);
}

template <MeshScene (*Scene)(), ChunkMesh (*Mesher)(const MeshScene&)>
void BM_MeshChunk(benchmark::State& state) {
  const MeshScene scene = Scene();
  TimeMeshing(state, [&] { return Mesher(scene); });
}

template <MeshScene (*Scene)(), ChunkMesh (*Mesher)(const MeshVolume&)>
void BM_MeshVolume(benchmark::State& state) {
  const MeshScene scene = Scene();
  const MeshVolume vol = BuildChunkVolume(*scene.map, Types(), *scene.chunk);
  TimeMeshing(state, [&] { return Mesher(vol); });
}

// Medians of five runs each: the ratios between them are the figures to read.
void MeshRuns(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
}
#define TOMBECK_MESH_BENCHMARKS(Scene, name)                                                                \
  BENCHMARK(BM_MeshChunk<Scene, GreedyFromStorage>)->Name("Mesh/" name "/greedy")->Apply(MeshRuns);         \
  BENCHMARK(BM_MeshVolume<Scene, MeshGreedyByCell>)->Name("Mesh/" name "/greedy_by_cell")->Apply(MeshRuns); \
  BENCHMARK(BM_MeshChunk<Scene, FacesFromStorage>)->Name("Mesh/" name "/faces")->Apply(MeshRuns);           \
  BENCHMARK(BM_MeshVolume<Scene, MeshNaive>)->Name("Mesh/" name "/naive")->Apply(MeshRuns);                 \
  BENCHMARK(BM_MeshChunk<Scene, NaiveFromStorage>)->Name("Mesh/" name "/naive_from_storage")->Apply(MeshRuns)
TOMBECK_MESH_BENCHMARKS(TerrainScene, "terrain");
TOMBECK_MESH_BENCHMARKS(HouseScene, "house");
TOMBECK_MESH_BENCHMARKS(CheckerScene, "checkerboard");

// The game's greedy mesher and the naive one on its prebuilt volume, called
// in turn on the same chunk and each call timed alone: from one moment to the
// next both meet the same machine, so their ratio holds when its speed swings
// between benchmarks (on a shared machine it does, by a third within
// seconds). Medians of the calls; a call includes freeing its mesh.
template <MeshScene (*Scene)()>
void BM_MeshPaired(benchmark::State& state) {
  const MeshScene scene = Scene();
  const MeshVolume vol = BuildChunkVolume(*scene.map, Types(), *scene.chunk);
  constexpr int kPairs = 2000;
  std::vector<double> greedy, naive;
  auto timed = [](auto&& mesh) {
    const auto start = std::chrono::steady_clock::now();
    {
      ChunkMesh m = mesh();
      benchmark::DoNotOptimize(m);
    }
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
  };
  for (auto _ : state)
    for (int k = 0; k < kPairs; ++k) {
      greedy.push_back(timed([&] { return GreedyFromStorage(scene); }));
      naive.push_back(timed([&] { return MeshNaive(vol); }));
    }
  auto median = [](std::vector<double>& t) {
    std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2), t.end());
    return t[t.size() / 2];
  };
  const double g = median(greedy), n = median(naive);
  state.counters["greedy_us"] = g;
  state.counters["naive_us"] = n;
  state.counters["ratio"] = g / n;
}
BENCHMARK(BM_MeshPaired<TerrainScene>)->Name("MeshPaired/terrain")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshPaired<HouseScene>)->Name("MeshPaired/house")->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshPaired<CheckerScene>)->Name("MeshPaired/checkerboard")->Iterations(1)->Unit(benchmark::kMillisecond);

// Gathering a chunk and its border from the map, the step before the
// cell-by-cell meshers.
void BM_BuildChunkVolume(benchmark::State& state) {
  const MeshScene scene = TerrainScene();
  for (auto _ : state) benchmark::DoNotOptimize(BuildChunkVolume(*scene.map, Types(), *scene.chunk));
}
BENCHMARK(BM_BuildChunkVolume)->Unit(benchmark::kMicrosecond);

void BM_TerrainPerChunk(benchmark::State& state) {
  TerrainGenerator gen({.seed = 1}, Types());
  int n = 0;
  for (auto _ : state) {
    Chunk c({n % 16, (n / 16) % 3 - 1, n / 48});
    gen.Generate(c);
    benchmark::DoNotOptimize(c);
    ++n;
  }
}
BENCHMARK(BM_TerrainPerChunk)->Unit(benchmark::kMicrosecond);

struct SaveFixture {
  // One folder per process: two benchmark runs at once must not share a database.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("tombeck_voxel_bench." + std::to_string(::getpid()));
  std::unique_ptr<engine::SqliteStorage> db;
  std::vector<std::unique_ptr<Chunk>> chunks;
  std::vector<Chunk*> raw;
  SaveFixture() {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    db = std::make_unique<engine::SqliteStorage>((dir / "tombeck.db").string());
    TerrainGenerator gen({.seed = 1}, Types());
    for (int i = 0; i < 100; ++i) {
      auto c = std::make_unique<Chunk>(ChunkCoord(i % 10, 0, i / 10));
      gen.Generate(*c);
      // A placed house's worth of change in each.
      for (int k = 0; k < 200; ++k) {
        c->EditVoxel((k * 37) % kChunkVoxels, [&](Voxel& v) {
          v.typeIndex = Types().FindIndex("Brick");
          v.hasContent = 1;
          v.color = Color32(static_cast<std::uint8_t>(k), 120, 80);
        });
      }
      c->Set(ChunkFlags::Modified);
      raw.push_back(c.get());
      chunks.push_back(std::move(c));
    }
  }
  ~SaveFixture() {
    db.reset();
    std::filesystem::remove_all(dir);
  }
};

void BM_Save100ModifiedChunks(benchmark::State& state) {
  SaveFixture f;
  ChunkStore store(*f.db, "bench");
  std::uint64_t rev = 1;
  for (auto _ : state) {
    ++rev;
    for (Chunk* c : f.raw) c->SetRevision(rev);
    store.Save(f.raw, Types());
  }
  engine::Database::Statement q(f.db->database(), "SELECT SUM(LENGTH(data)) FROM voxel_chunks");
  q.Step();
  state.counters["bytes_per_chunk"] = static_cast<double>(q.Int(0)) / 100.0;
  state.counters["chunks"] = 100;
}
BENCHMARK(BM_Save100ModifiedChunks)->Unit(benchmark::kMillisecond);

void BM_Load100ModifiedChunks(benchmark::State& state) {
  SaveFixture f;
  ChunkStore store(*f.db, "bench");
  for (Chunk* c : f.raw) c->SetRevision(2);
  store.Save(f.raw, Types());
  int loaded = 0;
  for (auto _ : state) {
    Chunk target({0, 0, 0});
    loaded =
        store.Load(Types(), [&](ChunkCoord, const DecodedChunk& d, std::uint64_t) { ApplyDecoded(d, target); }).loaded;
    benchmark::DoNotOptimize(target);
  }
  state.counters["chunks"] = loaded;
}
BENCHMARK(BM_Load100ModifiedChunks)->Unit(benchmark::kMillisecond);

bool IsSurfaceChunk(const Chunk& c) {
  bool stops = false, passes = false;
  for (int i = 0; i < kChunkVoxels; ++i) {
    const Voxel v = c.voxel(i);
    (!v.IsEmpty() && v.opaque >= 15 ? stops : passes) = true;
  }
  return stops && passes;
}

void BM_Lighting(benchmark::State& state) {
  const bool surfaceOnly = state.range(0) != 0;
  static const TerrainGenerator terrain(app::GameWorldSettings().terrain, Types());
  static VoxelMap map;
  static std::vector<Chunk*> all;
  if (all.empty()) {
    for (int y = 2; y >= -2; --y)
      for (int z = -8; z <= 8; ++z)
        for (int x = -8; x <= 8; ++x) {
          Chunk* c = map.GetOrCreateChunk({x, y, z});
          terrain.Generate(*c);
          all.push_back(c);
        }
  }
  std::vector<Chunk*> timed;
  for (Chunk* c : all)
    if (!surfaceOnly || IsSurfaceChunk(*c)) timed.push_back(c);
  // One round lights every chunk top down, each against those lit before it,
  // as the world's start does; only the timed chunks' lighting counts.
  auto round = [&](auto light) {
    for (Chunk* c : all) c->Set(ChunkFlags::Lit, false);
    double seconds = 0;
    for (Chunk* c : all) {
      const bool counted = !surfaceOnly || std::find(timed.begin(), timed.end(), c) != timed.end();
      const auto begin = std::chrono::steady_clock::now();
      light(map, terrain, *c);
      if (counted) seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
      c->Set(ChunkFlags::Lit);
    }
    return seconds * 1e6 / static_cast<double>(timed.size());
  };
  auto median3 = [](double a, double b, double c) { return std::max(std::min(a, b), std::min(std::max(a, b), c)); };
  double fast = 0, plain = 0;
  for (auto _ : state) {
    double f[3], p[3];
    for (int i = 0; i < 3; ++i) {
      p[i] = round(LightChunkPlain);
      f[i] = round(LightChunk);
    }
    fast = median3(f[0], f[1], f[2]);
    plain = median3(p[0], p[1], p[2]);
    state.SetIterationTime(fast * 1e-6);
  }
  state.counters["chunks"] = static_cast<double>(timed.size());
  state.counters["plain_us"] = plain;
  state.counters["speedup"] = plain / fast;
}
BENCHMARK(BM_Lighting)->Name("Lighting/start")->Arg(0)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Lighting)->Name("Lighting/surface")->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// The game's world started headless around the player (the game's settings
// at a view distance), ticked until every chunk within it is lit and meshed.
struct StartedWorld {
  explicit StartedWorld(int viewDistance, bool chunkObjects = true) {
    engine.BeginBatch();
    world = engine.CreateGameObject("VoxelWorld")->AddComponent<VoxelWorld>();
    world->settings = app::GameWorldSettings();
    world->settings.viewDistance = viewDistance;
    world->settings.saveFileName = "";
    world->settings.modelList = "";
    world->settings.createChunkObjects = chunkObjects;
    auto* player = engine.CreateGameObject("Player");
    engine.EndBatch();
    player->transform()->SetPosition({0, static_cast<float>(world->TerrainHeight(0, 0)) + 1, 0});
    world->SetAnchor(player->transform());
    const std::size_t wanted = static_cast<std::size_t>((2 * viewDistance + 1) * (2 * viewDistance + 1) *
                                                        (2 * world->settings.viewDistanceVertical + 1));
    auto done = [&] {
      if (world->map().Count() < wanted || world->PendingRefreshCount() > 0 || world->PendingViewAreaCount() > 0)
        return false;
      for (const Chunk* c : world->map().All())
        if (!c->isRendered()) return false;
      return true;
    };
    for (frames = 0; !done() && frames < 10000; ++frames) {
      const auto begin = std::chrono::steady_clock::now();
      engine.Tick(1.0 / 60);
      longest = std::max(longest,
                         std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin).count());
    }
  }
  engine::Engine engine;
  VoxelWorld* world = nullptr;
  int frames = 0;
  double longest = 0;
};

double Median(std::vector<double> t) {
  std::nth_element(t.begin(), t.begin() + static_cast<std::ptrdiff_t>(t.size() / 2), t.end());
  return t[t.size() / 2];
}
double Since(std::chrono::steady_clock::time_point begin) {
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - begin).count();
}

void BM_WorldStart(benchmark::State& state) {
  const int viewDistance = static_cast<int>(state.range(0));
  std::uint64_t lightings = 0, meshings = 0;
  std::size_t chunks = 0;
  int frames = 0;
  double longest = 0, seconds = 0;
  for (auto _ : state) {
    const auto begin = std::chrono::steady_clock::now();
    StartedWorld w(viewDistance);
    seconds += Since(begin) * 1e-6;
    frames = w.frames;
    longest = w.longest;
    lightings = meshings = 0;
    chunks = w.world->map().Count();
    for (const Chunk* c : w.world->map().All()) lightings += c->lightRevision, meshings += c->meshRevision;
  }
  state.counters["chunks"] = static_cast<double>(chunks);
  state.counters["lightings"] = static_cast<double>(lightings);
  state.counters["meshings"] = static_cast<double>(meshings);
  state.counters["frames"] = frames;
  state.counters["longest_frame_ms"] = longest;
  state.counters["per_chunk_us"] =
      seconds * 1e6 / static_cast<double>(state.iterations()) / static_cast<double>(chunks);
}
BENCHMARK(BM_WorldStart)
    ->Name("WorldStart/viewDistance")
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The world's start at view distances 4, 8 and 16 in turn, five rounds: the
// time per chunk of each (medians of the rounds) and 16's against 4's, which
// the machine's swings between rows would blur.
void BM_WorldStartPerChunk(benchmark::State& state) {
  const int distances[] = {4, 8, 16};
  std::vector<double> perChunk[3], ratio;
  for (auto _ : state)
    for (int round = 0; round < 5; ++round) {
      double us[3];
      for (int k = 0; k < 3; ++k) {
        const auto begin = std::chrono::steady_clock::now();
        StartedWorld w(distances[k]);
        us[k] = Since(begin) / static_cast<double>(w.world->map().Count());
        perChunk[k].push_back(us[k]);
      }
      ratio.push_back(us[2] / us[0]);
    }
  state.counters["vd4_us"] = Median(perChunk[0]);
  state.counters["vd8_us"] = Median(perChunk[1]);
  state.counters["vd16_us"] = Median(perChunk[2]);
  state.counters["ratio_16_to_4"] = Median(ratio);
}
BENCHMARK(BM_WorldStartPerChunk)->Name("WorldStartPerChunk")->Iterations(1)->Unit(benchmark::kMillisecond);

// A frame with nothing to do once the world stands (the game's settings, its
// chunks' scene objects included), at view distance 4 and 16 in turn, three
// rounds of 400 frames each: the median frame of each and 16's against 4's.
void BM_IdleFrame(benchmark::State& state) {
  const int distances[] = {4, 16};
  std::vector<double> frame[2], ratio;
  for (auto _ : state)
    for (int round = 0; round < 3; ++round) {
      double us[2];
      for (int k = 0; k < 2; ++k) {
        StartedWorld w(distances[k]);
        for (int i = 0; i < 30; ++i) w.engine.Tick(1.0 / 60);
        std::vector<double> t;
        for (int i = 0; i < 400; ++i) {
          const auto begin = std::chrono::steady_clock::now();
          w.engine.Tick(1.0 / 60);
          t.push_back(Since(begin));
        }
        us[k] = Median(t);
        frame[k].push_back(us[k]);
      }
      ratio.push_back(us[1] / us[0]);
    }
  state.counters["vd4_us"] = Median(frame[0]);
  state.counters["vd16_us"] = Median(frame[1]);
  state.counters["ratio_16_to_4"] = Median(ratio);
}
BENCHMARK(BM_IdleFrame)->Name("IdleFrame")->Iterations(1)->Unit(benchmark::kMillisecond);

// The chunks of the world's start at view distance 8, lit by the game.
const VoxelWorld& StartedAt8() {
  static StartedWorld w(8, false);
  return *w.world;
}

// The greedy mesher's gather on the chunks the game's start gathers (those
// neither open sky nor buried rock), against its floor: writing the gather's
// output, the masks' rows, once. Per chunk in turn: the floor, the gather as
// if the chunk had no neighbours and the whole gather, 16 calls each, five
// rounds; per call, medians of the rounds. The rim is what the neighbours
// add: the whole gather less the one without them.
void BM_MeshGather(benchmark::State& state) {
  const VoxelWorld& world = StartedAt8();
  std::vector<const Chunk*> chunks;
  for (const Chunk* c : world.map().All())
    if (bench::Gather(world.map(), world.voxelDefinitions(), *c)) chunks.push_back(c);
  constexpr int kCalls = 16;
  std::vector<double> gather, rim, floor, rimRatio, gatherRatio;
  for (auto _ : state)
    for (int round = 0; round < 5; ++round) {
      double g = 0, r = 0, f = 0;
      for (const Chunk* c : chunks) {
        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i) bench::WriteGatherOutput();
        f += Since(begin);
        begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(bench::Gather(world.map(), world.voxelDefinitions(), *c, false));
        r += Since(begin);
        begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(bench::Gather(world.map(), world.voxelDefinitions(), *c));
        g += Since(begin);
      }
      const double calls = static_cast<double>(chunks.size()) * kCalls;
      // r: the gather as if the chunk had no neighbours; the rim is the rest.
      gather.push_back(g / calls), rim.push_back((g - r) / calls), floor.push_back(f / calls);
      rimRatio.push_back((g - r) / f), gatherRatio.push_back(g / f);
    }
  state.counters["chunks"] = static_cast<double>(chunks.size());
  state.counters["gather_us"] = Median(gather);
  state.counters["rim_us"] = Median(rim);
  state.counters["floor_us"] = Median(floor);
  state.counters["rim_to_floor"] = Median(rimRatio);
  state.counters["gather_to_floor"] = Median(gatherRatio);
}
BENCHMARK(BM_MeshGather)->Name("MeshGather/start8")->Iterations(1)->Unit(benchmark::kMillisecond);

// The chunks of that start that are rock buried in rock: the game's greedy
// mesher on each, 64 calls in a row, against the naive mesher with the
// chunk's volume built from storage (like for like), one chunk and the other
// in turn, five rounds; per call, medians of the rounds.
void BM_MeshBuried(benchmark::State& state) {
  const VoxelWorld& world = StartedAt8();
  std::vector<const Chunk*> buried;
  for (const Chunk* c : world.map().All())
    if (!c->lookIndices() && c->looks()[0].hasContent == static_cast<std::uint8_t>(VoxelContent::Solid) &&
        !bench::Gather(world.map(), world.voxelDefinitions(), *c))
      buried.push_back(c);
  constexpr int kCalls = 64;
  std::vector<double> greedy, naive;
  for (auto _ : state)
    for (int round = 0; round < 5; ++round) {
      double g = 0, n = 0;
      for (const Chunk* c : buried) {
        auto begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kCalls; ++i)
          benchmark::DoNotOptimize(MeshGreedy(world.map(), world.voxelDefinitions(), *c));
        g += Since(begin);
        begin = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(MeshNaive(BuildChunkVolume(world.map(), world.voxelDefinitions(), *c)));
        n += Since(begin) * kCalls;
      }
      const double calls = static_cast<double>(buried.size()) * kCalls;
      greedy.push_back(g / calls), naive.push_back(n / calls);
    }
  state.counters["chunks"] = static_cast<double>(buried.size());
  state.counters["greedy_us"] = Median(greedy);
  state.counters["naive_from_storage_us"] = Median(naive);
  state.counters["naive_over_greedy"] = Median(naive) / Median(greedy);
}
BENCHMARK(BM_MeshBuried)->Name("MeshBuried/start8")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
