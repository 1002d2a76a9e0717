// UpdateData with its save, for documents whose build list holds 1, 1,000 and
// 10,000 points: every raised build point writes the whole document once.
#include <benchmark/benchmark.h>


#include "document_store.h"
#include "engine/player_prefs.h"

namespace {

// A build list of `points` cells.
struct Store : bench::DocumentStore {
  explicit Store(int points) {
    for (int i = 0; i < points; ++i)
      builder->posBuilder.push_back({static_cast<float>(i % 17) + 0.5f, static_cast<float>(i / 289) + 12.0f,
                                     static_cast<float>((i / 17) % 17) - 3.25f});
  }
};

void BM_UpdateDataWithSave(benchmark::State& state) {
  Store store(static_cast<int>(state.range(0)));
  for (auto _ : state) store.model->UpdateData(tombeck::DataPath::PlayerBuilder, store.builder);
  const std::size_t bytes = engine::PlayerPrefs::GetString(tombeck::DataPath::DataKey).size();
  state.counters["bytes_written"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_UpdateDataWithSave)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The text alone, to tell serialisation from the store's transaction.
void BM_DocumentText(benchmark::State& state) {
  Store store(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(store.model->DocumentText());
}
BENCHMARK(BM_DocumentText)->Arg(1)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
