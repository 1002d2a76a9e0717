// Rendering the world along a fixed camera path: 600 frames over a world of
// view distance 8 (chunks stream in as the camera moves), on a hidden window
// (a private Xvfb when there is no display; Mesa's software GL there).
// Reported per frame: frames per second, CPU ms meshing (the world's
// generation, lighting and meshing in the frame), CPU ms drawing (the
// renderer's Render), draw calls and chunks drawn; at the end, the bytes of
// the world's meshes on the CPU and per quad on the GPU. Argument 1: a 2560x1440
// window with the height capped at 720, as on a high-density phone: the same
// world at 1280x720, scaled into the window's pixels, where the interface is
// drawn. Argument 2: a phone's 2400x1080 window, the world capped at 1600x720;
// argument 3 the same through two targets (world, then interface) and a copy.
// BM_RenderRatio interleaves the window sizes on one path, for their ratios.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>

#include "app/scene_from_world.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "platform/desktop/sdl_host.h"
#include "platform/desktop/virtual_display.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_world.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// What both benchmarks draw: a world of view distance 8 seen from a camera
// on a fixed path, in a hidden window of its own. Render is timed frame by
// frame (lastRenderMs).
class CameraPathRig {
 public:
  // Empty when the window opened, else why not.
  std::string Open(platform::SdlHostOptions options) {
    if (!display_.Start(2560, 1440)) return display_.error();
    options.hidden = true;
    options.vsync = false;
    try {
      host_ = std::make_unique<platform::SdlHost>(engine_, options);
    } catch (const std::exception& e) {
      return e.what();
    }
    engine_.BeginBatch();
    world_ = engine_.CreateGameObject("World")->AddComponent<voxel::VoxelWorld>();
    world_->settings.viewDistance = 8;
    world_->settings.viewDistanceVertical = 2;
    world_->settings.saveFileName = "";
    world_->settings.modelList = "";
    world_->settings.terrain.seed = 11;
    eye_ = engine_.CreateGameObject("Camera");
    eye_->AddComponent<voxel::VoxelCamera>();
    engine_.EndBatch();
    world_->SetAnchor(eye_->transform());
    Pose(0);
    world_->GenerateAroundAnchorNow();
    engine_.SetRenderHook([this] {
      const auto r0 = Clock::now();
      host_->renderer().Render(engine_, app::SceneFromWorld(engine_));
      lastRenderMs = Ms(Clock::now() - r0);
    });
    return {};
  }
  // The camera where the path has it `frame` frames in (60 a second).
  void Pose(int frame) {
    const float t = static_cast<float>(frame) / 60.0f;
    eye_->transform()->SetPosition(glm::vec3(t * 5.0f, 26.0f, t * 1.5f));
    eye_->transform()->SetEulerAngles(glm::vec3(18.0f, 60.0f + t * 9.0f, 0));
  }
  // One frame at a fixed step (the same path and streaming on every run);
  // returns the time of the tick, render included, and of the present.
  std::pair<double, double> Frame(int frame) {
    Pose(frame);
    const auto f0 = Clock::now();
    engine_.Tick(1.0 / 60);
    const auto f1 = Clock::now();
    host_->Present();
    return {Ms(f1 - f0), Ms(Clock::now() - f1)};
  }
  engine::Engine& engine() { return engine_; }
  platform::SdlHost& host() { return *host_; }
  voxel::VoxelWorld& world() { return *world_; }

  double lastRenderMs = 0;

 private:
  platform::VirtualDisplay display_;
  engine::Engine engine_;
  std::unique_ptr<platform::SdlHost> host_;
  voxel::VoxelWorld* world_ = nullptr;
  engine::GameObject* eye_ = nullptr;
};

void BM_RenderCameraPath(benchmark::State& state) {
  constexpr int kFrames = 600;
  platform::SdlHostOptions options;
  if (state.range(0) == 1) {
    options.width = 2560;
    options.height = 1440;
  } else if (state.range(0) >= 2) {
    options.width = 2400;
    options.height = 1080;
  }
  CameraPathRig rig;
  if (const std::string error = rig.Open(options); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  if (state.range(0) > 0) engine::Screen::SetResolution(options.width * 720 / options.height, 720, false);
  // Kept frames go through the renderer's two targets, world and interface,
  // and are then copied into the window: the frame's path before the one
  // composite.
  if (state.range(0) == 3) rig.host().renderer().SetKeepFrames(true);

  double render_ms = 0, tick_ms = 0, present_ms = 0, frame_ms = 0, longest_ms = 0;
  double longest_after_first_ms = 0;
  int longest_at = 0;
  long slow_frames = 0;
  long draw_calls = 0, chunks_drawn = 0, chunks_meshed = 0, uniform_calls = 0;
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      const auto [tick, present] = rig.Frame(frame);
      const double whole = tick + present;
      frame_ms += whole;
      if (whole > longest_ms) {
        longest_ms = whole;
        longest_at = frame;
      }
      slow_frames += whole > 33.0;
      // The host warms the driver up when it opens; the first frame should be no outlier.
      if (frame > 0) longest_after_first_ms = std::max(longest_after_first_ms, whole);
      present_ms += present;
      render_ms += rig.lastRenderMs;
      tick_ms += tick - rig.lastRenderMs;
      const platform::RenderStats& s = rig.host().renderer().stats();
      draw_calls += s.drawCalls;
      uniform_calls += s.uniformWrites;
      chunks_drawn += s.chunksDrawn;
      chunks_meshed += s.chunksMeshed;
    }
  }
  // TOMBECK_BENCH_SHOT=file.png keeps one more frame, to look at: read
  // before the window swaps, as the frame may be drawn straight into it.
  if (const char* shot = std::getenv("TOMBECK_BENCH_SHOT")) {
    rig.engine().Tick(1.0 / 60);
    rig.host().renderer().SaveScreenshot(shot);
  }
  // What the world's meshes hold at the end of the path: on the CPU (the
  // quads left after upload) and on the GPU (the packed quads' textures).
  std::size_t cpu_mesh_bytes = 0;
  rig.world().map().ForEach([&](voxel::Chunk& chunk) {
    if (chunk.mesh) cpu_mesh_bytes += chunk.mesh->quadBytes();
  });
  const platform::ChunkCache::Footprint gpu = rig.host().renderer().chunkMeshFootprint();
  const double frames = static_cast<double>(kFrames) * static_cast<double>(state.iterations());
  state.counters["fps"] = 1000.0 * frames / frame_ms;
  state.counters["frame_ms"] = frame_ms / frames;
  // The longest frame of the path (the last run's when iterating).
  state.counters["max_frame_ms"] = longest_ms;
  state.counters["max_frame_at"] = longest_at;
  state.counters["max_later_frame_ms"] = longest_after_first_ms;
  // Frames over 33 ms (under 30 fps), over all runs.
  state.counters["frames_over_33ms"] = static_cast<double>(slow_frames);
  // The frame's engine work outside Render: chunk generation, lighting, meshing.
  state.counters["mesh_ms"] = tick_ms / frames;
  // Render's CPU time: uploads, culling, GL calls, interface.
  state.counters["draw_ms"] = render_ms / frames;
  // Blit and swap: where a software GL finishes rasterizing the frame.
  state.counters["present_ms"] = present_ms / frames;
  state.counters["draw_calls"] = static_cast<double>(draw_calls) / frames;
  state.counters["uniform_calls"] = static_cast<double>(uniform_calls) / frames;
  state.counters["chunks_drawn"] = static_cast<double>(chunks_drawn) / frames;
  state.counters["chunks_uploaded"] = static_cast<double>(chunks_meshed);
  state.counters["quads_resident"] = static_cast<double>(gpu.quads);
  // Bytes a quad takes as uploaded, and on the GPU with its texture's last row.
  state.counters["vertex_bytes_per_quad"] = static_cast<double>(sizeof(voxel::PackedQuad));
  state.counters["gpu_bytes_per_quad"] =
      gpu.quads ? static_cast<double>(gpu.bytes) / static_cast<double>(gpu.quads) : 0;
  state.counters["cpu_mesh_MB"] = static_cast<double>(cpu_mesh_bytes) / (1 << 20);
  static const char* const kLabels[] = {"1280x720 window", "2560x1440 window, world capped at 1280x720",
                                        "2400x1080 window, world capped at 1600x720",
                                        "2400x1080 window, world capped, through two targets"};
  state.SetLabel(kLabels[state.range(0)]);
}

// The same camera path, the window switched every 60 frames between
// 1280x720, a phone's 2400x1080 (the world capped at 1600x720, scaled into
// the window) and 1600x720 (that world straight into a window of its size:
// the world alone, without the scaled copy): all three meet the machine in
// the same state, so their ratios hold when its load swings between the rows
// above. The frames around a switch are not counted.
void BM_RenderRatio(benchmark::State& state) {
  constexpr int kSegment = 60, kRounds = 10;
  struct Size {
    glm::ivec2 window;
    int heightCap;
  };
  constexpr Size kSizes[] = {{{1280, 720}, 0}, {{2400, 1080}, 720}, {{1600, 720}, 0}};
  constexpr int kCount = 3;
  CameraPathRig rig;
  if (const std::string error = rig.Open({}); !error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  double ms[kCount] = {};
  long counted[kCount] = {};
  bool resized = true;
  int frame = 0;
  for (auto _ : state) {
    for (int segment = 0; segment < kRounds * kCount; ++segment) {
      const int which = segment % kCount;
      engine::Screen::SetResolution(0, kSizes[which].heightCap, false);
      resized &= rig.host().ResizeWindow(kSizes[which].window);
      for (int i = 0; i < kSegment; ++i, ++frame) {
        const auto [tick, present] = rig.Frame(frame);
        if (i >= 2) {
          ms[which] += tick + present;
          ++counted[which];
        }
      }
    }
  }
  if (!resized) state.SkipWithError("the window did not take its new size");
  double fps[kCount], frame_ms[kCount];
  for (int i = 0; i < kCount; ++i) {
    frame_ms[i] = ms[i] / static_cast<double>(counted[i]);
    fps[i] = 1000.0 / frame_ms[i];
  }
  state.counters["fps_1280x720"] = fps[0];
  state.counters["fps_2400x1080"] = fps[1];
  state.counters["fps_1600x720"] = fps[2];
  // The goal: at least 0.8.
  state.counters["fps_ratio"] = fps[1] / fps[0];
  // The world alone at the phone's capped size.
  state.counters["world_alone_ratio"] = fps[2] / fps[0];
  // What the phone's window adds to a frame of that world: the scaled copy
  // and the interface at the window's pixels.
  state.counters["copy_ms"] = frame_ms[1] - frame_ms[2];
  state.SetLabel("2400x1080 window (world capped at 1600x720) and 1600x720 against 1280x720, interleaved");
}
BENCHMARK(BM_RenderRatio)->Iterations(1)->Repetitions(3)->Unit(benchmark::kSecond);

BENCHMARK(BM_RenderCameraPath)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
