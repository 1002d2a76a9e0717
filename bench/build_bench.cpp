// Construction costs on a house of 1,500 cells (15 x 10 x 10, every cell a
// block) and on the largest shipped house:
//   BM_TapOnLargeHouse     one tap: the target search over the pending cells,
//                          the placement, RemovePointBuilder and the save of
//                          the document with the changed chunk, in one transaction
//   BM_TargetSearch        the target search alone, for the same pending list
//   BM_ReservationFrame    one frame of the 0.5-second reservation routine,
//                          with the chunk refreshes it requests
//   BM_ReservationShare    the routine's own share of a frame: one frame's
//                          batch of the reserving walk, refreshes only requested
#include <benchmark/benchmark.h>

#include <chrono>

#include "build_scene.h"
#include "game/building/model_cells.h"
#include "game/building/tap_target.h"

namespace {

using bench::kAnchor;
using bench::kLargestShipped;

struct Scene : bench::BuildScene {
  Scene() : BuildScene("build-bench") { boxIndex = AddBoxHouse(); }
  int boxIndex = -1;
};

void BM_TapOnLargeHouse(benchmark::State& state) {
  Scene scene;
  scene.StartConstruction(scene.boxIndex);
  const auto builder = scene.api->GetPlayerBuilder();
  voxel::VoxelCamera* cam = voxel::VoxelCamera::Main();
  std::size_t pending = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Aim the touch at a cell in the middle of the list.
    const glm::vec3 cell = builder->posBuilder[builder->posBuilder.size() / 2];
    scene.input->screenPos = cam->WorldToScreenPoint(cell);
    scene.input->screenPos.z = 0;
    state.ResumeTiming();

    scene.control->DoBuild(scene.control->cameraPosition(), scene.control->cameraForward(), glm::vec3(0), -1);

    state.PauseTiming();
    // Un-build the cell the tap filled, so every tap sees the same list size.
    const glm::vec3 filled = builder->posComplete.back();
    voxel::VoxelHitInfo hit;
    hit.voxelCenter = filled;
    scene.control->OnVoxelHit(hit);
    voxel::Chunk* chunk = nullptr;
    int index = -1;
    if (scene.world->GetVoxelIndex(filled, chunk, index, false)) scene.world->VoxelSetHole(chunk, index);
    pending = builder->posBuilder.size();
    state.ResumeTiming();
  }
  state.counters["pending_cells"] = static_cast<double>(pending);
}
BENCHMARK(BM_TapOnLargeHouse)->Unit(benchmark::kMicrosecond);

void BM_TargetSearch(benchmark::State& state) {
  Scene scene;
  const auto pending = tombeck::ModelCellPositions(*scene.Model(scene.boxIndex), 0, kAnchor + glm::vec3(0, 1, 0));
  const glm::vec3 camera(0, 6.1f, -16);
  const glm::vec3 toward = glm::normalize(pending[pending.size() / 2] - camera);
  const tombeck::TapTargetQuery query{camera, toward, camera, toward, camera};
  for (auto _ : state) benchmark::DoNotOptimize(tombeck::FindTapTarget(query, pending));
  state.counters["pending_cells"] = static_cast<double>(pending.size());
}
BENCHMARK(BM_TargetSearch)->Unit(benchmark::kMicrosecond);

// Arg 0: the largest shipped house; 1: the 1,500-cell box.
void BM_ReservationFrame(benchmark::State& state) {
  Scene scene;
  voxel::ModelDefinition* house = scene.Model(state.range(0) ? scene.boxIndex : kLargestShipped);
  int frames = 0;
  for (auto _ : state) {
    // One whole reservation (0.5 s, 30 frames and the one after), timed per frame.
    scene.placement->ModelPlace(kAnchor + glm::vec3(0, 1, 0), house, kAnchor, 0.5f, 0, 1, true, {});
    const auto begin = std::chrono::steady_clock::now();
    int n = 0;
    for (; n < 31; ++n) scene.engine->Tick(1.0 / 60);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
    state.SetIterationTime(took.count() / n);
    frames += n;
  }
  state.counters["frames"] = frames;
  state.counters["house_cells"] = static_cast<double>(house->cells.size());
}
BENCHMARK(BM_ReservationFrame)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_ReservationShare(benchmark::State& state) {
  Scene scene;
  voxel::ModelDefinition* house = scene.Model(state.range(0) ? scene.boxIndex : kLargestShipped);
  const int cells = static_cast<int>(house->cells.size());
  const int share = cells / 30;  // cells per frame at 60 frames a second over 0.5 s
  int start = 0;
  for (auto _ : state) {
    tombeck::ModelBounds bounds{kAnchor + glm::vec3(0, 1, 0), glm::vec3(1)};
    scene.placement->ModelPlace(kAnchor + glm::vec3(0, 1, 0), house, bounds, 0, 1, true, nullptr, start,
                                start + share - 1, false, true);
    start = (start + share) % (cells - share);
  }
  state.counters["cells_per_frame"] = share;
}
BENCHMARK(BM_ReservationShare)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
