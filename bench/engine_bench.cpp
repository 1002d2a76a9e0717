// The cost of one engine frame: empty, and with many components and routines.
#include <benchmark/benchmark.h>

#include "engine/engine.h"

namespace {

// Update is a single float addition, so many of these load the frame with update calls, not with
// work inside them.
class Spinner : public engine::Component {
 public:
  float angle = 0;

 protected:
  void Update() override { angle += engine::Time::deltaTime(); }
};

// Never returns: it adds one, then suspends until the next frame, so the number of live routines
// stays constant while frames are timed. The int behind count must outlive the ticking.
engine::Routine Ticker(int* count) {
  for (;;) {
    ++*count;
    co_await engine::NextFrame{};
  }
}

void BM_EmptyFrame(benchmark::State& state) {
  engine::Engine engine;
  for (auto _ : state) engine.Tick(1.0 / 60);
}
BENCHMARK(BM_EmptyFrame);

void BM_BusyFrame(benchmark::State& state) {
  const int components = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  engine::Engine engine;
  std::vector<Spinner*> spinners;
  for (int i = 0; i < components; ++i) spinners.push_back(engine.CreateGameObject("s")->AddComponent<Spinner>());
  int count = 0;
  // Routines are dealt to the spinners in turn: with 10,000 spinners and 1,000 routines, the first
  // 1,000 get one each. Zero components with any routines would divide by zero here.
  for (int i = 0; i < routines; ++i)
    spinners[static_cast<std::size_t>(i) % spinners.size()]->StartCoroutine(Ticker(&count));
  engine.Tick(1.0 / 60);  // Start runs on the first frame
  for (auto _ : state) engine.Tick(1.0 / 60);
  benchmark::DoNotOptimize(count);
  state.counters["components"] = components;
  state.counters["routines"] = routines;
}
BENCHMARK(BM_BusyFrame)->Args({10000, 1000})->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
