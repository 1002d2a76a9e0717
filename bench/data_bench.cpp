// UpdateData with its save, for documents whose build list holds 1, 1,000 and
// 10,000 points: every raised build point writes the whole document once.
// And the document's JSON text alone, the game's writer against the reference
// writer it replaced, on a 53.5 KB document of a house under way.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include <nlohmann/json.hpp>

#include "game/data/player_records.h"
#include "game/data/record.h"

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

// A house under way far from the origin, its points cell centres (as the game
// stores them) or, for `any_floats`, anywhere within its cells, filling the
// document to 53.5 KB.
struct HouseDocument {
  explicit HouseDocument(bool cell_centres) {
    // A new player's document, as the store makes it.
    tombeck::ReadRecordJson(nlohmann::json::parse(bench::DocumentStore().model->DocumentText()), document);
    auto& builder = *document.playerBuilder;
    std::mt19937 rng(19);
    std::uniform_real_distribution<float> within(0.0f, 1.0f);
    auto offset = [&] { return cell_centres ? 0.5f : within(rng); };
    for (int i = 0; tombeck::ToJson(document).size() < 53'500; ++i) {
      const glm::vec3 cell(static_cast<float>(120 + i % 15), static_cast<float>(9 + i / 150),
                           static_cast<float>(-64 + (i / 15) % 10));
      (i % 3 ? builder.posBuilder : builder.posComplete).push_back(cell + glm::vec3(offset(), offset(), offset()));
    }
  }
  tombeck::PlayerData document;
};

void DocumentJson(benchmark::State& state, bool cell_centres, bool game) {
  HouseDocument house(cell_centres);
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string text = game ? tombeck::ToJson(house.document) : tombeck::ReferenceJson(house.document);
    bytes = text.size();
    benchmark::DoNotOptimize(text);
  }
  state.SetLabel(game ? "the game's writer" : "the reference writer");
  state.counters["bytes"] = static_cast<double>(bytes);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// BM_DocumentJson/{house,any_floats}/{game,reference}
const bool kDocumentJsonRegistered = [] {
  for (const bool cell_centres : {true, false})
    for (const bool game : {true, false}) {
      const std::string name =
          std::string("BM_DocumentJson/") + (cell_centres ? "house" : "any_floats") + (game ? "/game" : "/reference");
      benchmark::RegisterBenchmark(name.c_str(), DocumentJson, cell_centres, game)
          ->Unit(benchmark::kMicrosecond)
          ->Repetitions(3);
    }
  return true;
}();

}  // namespace

BENCHMARK_MAIN();
