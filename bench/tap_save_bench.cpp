// One tap on a house half built (the largest shipped house, the Manor, and a
// solid box of 1,500 blocks, whose build lists make a document of 42 KB): the target search, the
// placement, the document and chunk save and the commit, timed tap by tap
// (p50, p99, the slowest), with what each tap costs the storage, counted by a
// pass-through VFS: pages appended to the WAL, pages the checkpoints write
// back into the database file and the syncs, all per tap.
//
// The database settings are the variants: the game's own (whatever
// engine::Database sets) against the settings the game used before
// (4 KiB pages, a checkpoint every 1,000 WAL pages, no WAL size limit) and a
// few page sizes for comparison. A page size only takes on a new file, so
// each variant makes its file first and the engine opens it as an existing one.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "build_scene.h"
#include "counting_vfs.h"
#include "platform/desktop/database.h"
#include "platform/desktop/sqlite_storage.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  const char* label;
  int pageSize;        // 0: the game's own, on a file the game makes
  int autocheckpoint;  // WAL pages between checkpoints; 0: the game's own
};

const Settings kSettings[] = {
    {"game", 0, 0},
    {"4K pages, checkpoint at 1,000, no WAL limit", 4096, 1000},
    {"8K pages, checkpoint at 1,000", 8192, 1000},
    {"16K pages, checkpoint at 1,000", 16384, 1000},
    {"4K pages, checkpoint at 4,000", 4096, 4000},
};

void MakeFile(const std::filesystem::path& file, int pageSize) {
  sqlite3* db = nullptr;
  const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) + "; PRAGMA journal_mode=WAL;";
  if (sqlite3_open(file.string().c_str(), &db) != SQLITE_OK ||
      sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    const std::string why = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw std::runtime_error("cannot make " + file.string() + ": " + why);
  }
  sqlite3_close(db);
}

struct Scene : bench::BuildScene {
  Scene(const Settings& settings, bool box)
      : BuildScene("tap-bench", [&](const std::filesystem::path& folder) {
          if (settings.pageSize) MakeFile(folder / "tombeck.db", settings.pageSize);
        }) {
    // The former settings had no WAL size limit; the game's own keep theirs.
    if (settings.autocheckpoint)
      engine::SqliteDatabaseOf(engine->storage())
          .Exec("PRAGMA wal_autocheckpoint=" + std::to_string(settings.autocheckpoint) +
                "; PRAGMA journal_size_limit=-1");
    const int house = box ? AddBoxHouse() : bench::kLargestShipped;
    StartConstruction(house);
    builder = api->GetPlayerBuilder();
  }

  std::size_t Cells() const { return builder->posBuilder.size() + builder->posComplete.size(); }

  // One tap aimed at the middle of the pending list; false when it filled nothing.
  bool Tap() {
    const std::size_t before = builder->posComplete.size();
    const glm::vec3 cell = builder->posBuilder[builder->posBuilder.size() / 2];
    input->screenPos = voxel::VoxelCamera::Main()->WorldToScreenPoint(cell);
    input->screenPos.z = 0;
    const auto t0 = Clock::now();
    control->DoBuild(control->cameraPosition(), control->cameraForward(), glm::vec3(0), -1);
    lastTapUs = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
    return builder->posComplete.size() > before;
  }

  std::shared_ptr<tombeck::PlayerBuilder> builder;
  double lastTapUs = 0;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

constexpr int kTimedTaps = 240;

// The timed taps take the house across half built (the Manor from a quarter
// to three quarters, the box from 42% to 58%), one frame between taps.
void BM_TapSave(benchmark::State& state) {
  const bool box = state.range(0) == 1;
  const Settings& settings = kSettings[state.range(1)];
  auto& vfs = bench::CountingVfs::Install();
  Scene scene(settings, box);
  const std::size_t cells = scene.Cells();
  if (cells < kTimedTaps) {
    state.SkipWithError("the house reserved fewer cells than the taps timed");
    return;
  }
  const auto tick = [&] { scene.engine->Tick(1.0 / 60); };
  while (scene.builder->posComplete.size() + kTimedTaps / 2 < cells / 2) {
    if (!scene.Tap()) {
      state.SkipWithError("a tap on the pending cells filled nothing");
      return;
    }
    tick();
  }
  std::vector<double> taps;
  const std::size_t documentBytes = scene.store->DocumentText().size();
  const bench::StorageCounts start = vfs.counts();
  for (auto _ : state) {
    if (!scene.Tap()) {
      state.SkipWithError("a tap on the pending cells filled nothing");
      return;
    }
    state.SetIterationTime(scene.lastTapUs / 1e6);
    taps.push_back(scene.lastTapUs);
    tick();
  }
  const bench::StorageCounts spent = vfs.counts() - start;
  const double n = static_cast<double>(taps.size());
  state.SetLabel(std::string(box ? "box" : "Manor") + ", " + settings.label);
  state.counters["house_cells"] = static_cast<double>(cells);
  state.counters["document_bytes"] = static_cast<double>(documentBytes);
  engine::Database::Statement pageSize(engine::SqliteDatabaseOf(scene.engine->storage()), "PRAGMA page_size");
  state.counters["page_size"] = pageSize.Step() ? static_cast<double>(pageSize.Int(0)) : 0;
  state.counters["p50_us"] = Percentile(taps, 0.5);
  state.counters["p99_us"] = Percentile(taps, 0.99);
  state.counters["max_us"] = Percentile(taps, 1.0);
  state.counters["wal_pages"] = static_cast<double>(spent.wal.pages) / n;
  state.counters["wal_KiB"] = static_cast<double>(spent.wal.bytes) / 1024 / n;
  state.counters["db_pages"] = static_cast<double>(spent.db.pages) / n;
  state.counters["syncs"] = static_cast<double>(spent.wal.syncs + spent.db.syncs) / n;
}
BENCHMARK(BM_TapSave)
    ->ArgsProduct({{0, 1}, benchmark::CreateDenseRange(0, static_cast<int>(std::size(kSettings)) - 1, 1)})
    ->ArgNames({"box", "settings"})
    ->Iterations(kTimedTaps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
