// Save latency of the player document, the whole UpdateData path (JSON text,
// SQLite write, commit), at 5 KB and 50 KB, under the journal settings the
// game uses (WAL, synchronous=FULL: a save that returned survives a power
// cut) against WAL with synchronous=NORMAL (may lose the last saves on power
// loss, never the database) and the rollback journal (DELETE, FULL).
// Each save is timed on its own: median and 99th percentile in µs, and the
// share of the median that is the JSON text.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document_store.h"
#include "platform/desktop/desktop_backends.h"

namespace {

using Clock = std::chrono::steady_clock;

const char* const kJournals[] = {"WAL+FULL", "WAL+NORMAL", "DELETE+FULL"};

// A house under way: its cells fill the document to the size asked for.
struct Store : bench::DocumentStore {
  Store(std::size_t bytes, int journal)
      : DocumentStore([journal](engine::Database& db) {
          if (journal == 1) db.Exec("PRAGMA synchronous=NORMAL");
          if (journal == 2) db.Exec("PRAGMA journal_mode=DELETE");
        }) {
    for (int i = 0; model->DocumentText().size() < bytes; ++i)
      builder->posBuilder.push_back({static_cast<float>(i % 12) - 6.0f, static_cast<float>(i / 144) + 7.0f,
                                     static_cast<float>((i / 12) % 12) + 3.0f});
  }
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_DocumentSave(benchmark::State& state) {
  const std::size_t kb = static_cast<std::size_t>(state.range(0));
  const int journal = static_cast<int>(state.range(1));
  Store store(kb * 1024, journal);
  std::vector<double> save_us, json_us;
  for (auto _ : state) {
    // The point moved by one cell per save, as a tap moves one cell between the lists.
    store.builder->posBuilder.front().x += 1;
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(store.model->DocumentText());
    const auto t1 = Clock::now();
    store.model->UpdateData(tombeck::DataPath::PlayerBuilder, store.builder);
    const auto t2 = Clock::now();
    const double save = std::chrono::duration<double, std::micro>(t2 - t1).count();
    state.SetIterationTime(save / 1e6);
    save_us.push_back(save);
    json_us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  state.SetLabel(kJournals[journal]);
  state.counters["bytes"] = static_cast<double>(store.model->DocumentText().size());
  state.counters["median_us"] = Percentile(save_us, 0.5);
  state.counters["p99_us"] = Percentile(save_us, 0.99);
  state.counters["json_us"] = Percentile(json_us, 0.5);
  state.counters["json_share"] = Percentile(json_us, 0.5) / Percentile(save_us, 0.5);
}
BENCHMARK(BM_DocumentSave)
    ->ArgsProduct({{5, 50}, {0, 1, 2}})
    ->ArgNames({"kb", "journal"})
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// The store's start on a saved game of `mb` MiB: the plain open against the
// game's (a read-only look at the file, SQLite's quick check, then the open),
// which reads every page once.
void BM_StoreStart(benchmark::State& state) {
  const int mb = static_cast<int>(state.range(0));
  const bool checked = state.range(1) != 0;
  std::random_device rd;
  const auto dir = std::filesystem::temp_directory_path() / ("tombeck-bench-" + std::to_string(rd()));
  {
    engine::Engine engine(platform::DesktopEngineOptions(dir.string()));
    engine::Database& db = engine::SqliteDatabaseOf(engine.storage());
    db.Exec("CREATE TABLE filler (data BLOB)");
    engine::Database::Transaction tx(db);
    for (int i = 0; i < mb * 16; ++i) db.Exec("INSERT INTO filler VALUES (randomblob(65536))");
    tx.Commit();
  }
  for (auto _ : state) {
    engine::Engine engine(platform::DesktopEngineOptions(dir.string()));
    if (checked)
      benchmark::DoNotOptimize(engine.OpenStoreForGame());
    else
      engine.OpenStore(dir.string());
  }
  state.SetLabel(checked ? "checked" : "plain");
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}
BENCHMARK(BM_StoreStart)
    ->ArgsProduct({{1, 16, 64}, {0, 1}})
    ->ArgNames({"mb", "checked"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
