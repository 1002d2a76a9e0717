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
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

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

void BM_RenderCameraPath(benchmark::State& state) {
  constexpr int kFrames = 600;
  platform::VirtualDisplay display;
  if (!display.Start()) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  engine::Engine engine;
  std::unique_ptr<platform::SdlHost> host;
  try {
    platform::SdlHostOptions options;
    options.hidden = true;
    options.vsync = false;
    if (state.range(0) == 1) {
      options.width = 2560;
      options.height = 1440;
    } else if (state.range(0) >= 2) {
      options.width = 2400;
      options.height = 1080;
    }
    host = std::make_unique<platform::SdlHost>(engine, options);
    if (state.range(0) > 0) engine::Screen::SetResolution(options.width * 720 / options.height, 720, false);
    // Kept frames go through the renderer's two targets, world and interface,
    // and are then copied into the window: the frame's path before the one
    // composite.
    if (state.range(0) == 3) host->renderer().SetKeepFrames(true);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }

  engine.BeginBatch();
  auto* world = engine.CreateGameObject("World")->AddComponent<voxel::VoxelWorld>();
  world->settings.viewDistance = 8;
  world->settings.viewDistanceVertical = 2;
  world->settings.saveFileName = "";
  world->settings.modelList = "";
  world->settings.terrain.seed = 11;
  engine::GameObject* eye = engine.CreateGameObject("Camera");
  eye->AddComponent<voxel::VoxelCamera>();
  engine.EndBatch();
  world->SetAnchor(eye->transform());

  auto pose = [&](int frame) {
    const float t = static_cast<float>(frame) / 60.0f;
    eye->transform()->SetPosition(glm::vec3(t * 5.0f, 26.0f, t * 1.5f));
    eye->transform()->SetEulerAngles(glm::vec3(18.0f, 60.0f + t * 9.0f, 0));
  };
  pose(0);
  world->GenerateAroundAnchorNow();

  double render_ms = 0, tick_ms = 0, present_ms = 0, frame_ms = 0, longest_ms = 0;
  double longest_after_first_ms = 0;
  int longest_at = 0;
  long slow_frames = 0;
  long draw_calls = 0, chunks_drawn = 0, chunks_meshed = 0, uniform_calls = 0;
  double render_this = 0;
  engine.SetRenderHook([&] {
    const auto r0 = Clock::now();
    host->renderer().Render(engine, app::SceneFromWorld(engine));
    render_this = Ms(Clock::now() - r0);
  });
  for (auto _ : state) {
    for (int frame = 0; frame < kFrames; ++frame) {
      pose(frame);
      const auto f0 = Clock::now();
      engine.Tick(1.0 / 60);  // a fixed step: the same path and streaming on every run
      const auto f1 = Clock::now();
      host->Present();
      const auto f2 = Clock::now();
      frame_ms += Ms(f2 - f0);
      if (Ms(f2 - f0) > longest_ms) {
        longest_ms = Ms(f2 - f0);
        longest_at = frame;
      }
      slow_frames += Ms(f2 - f0) > 33.0;
      // The host warms the driver up when it opens; the first frame should be no outlier.
      if (frame > 0) longest_after_first_ms = std::max(longest_after_first_ms, Ms(f2 - f0));
      present_ms += Ms(f2 - f1);
      render_ms += render_this;
      tick_ms += Ms(f1 - f0) - render_this;
      const platform::RenderStats& s = host->renderer().stats();
      draw_calls += s.drawCalls;
      uniform_calls += s.uniformWrites;
      chunks_drawn += s.chunksDrawn;
      chunks_meshed += s.chunksMeshed;
    }
  }
  // TOMBECK_BENCH_SHOT=file.png keeps one more frame, to look at: read
  // before the window swaps, as the frame may be drawn straight into it.
  if (const char* shot = std::getenv("TOMBECK_BENCH_SHOT")) {
    engine.Tick(1.0 / 60);
    host->renderer().SaveScreenshot(shot);
  }
  // What the world's meshes hold at the end of the path: on the CPU (the
  // quads left after upload) and on the GPU (the packed quads' textures).
  std::size_t cpu_mesh_bytes = 0;
  world->map().ForEach([&](voxel::Chunk& chunk) {
    if (chunk.mesh) cpu_mesh_bytes += chunk.mesh->quadBytes();
  });
  const platform::ChunkCache::Footprint gpu = host->renderer().chunkMeshFootprint();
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
// The same camera path, the window switched between 1280x720 and a phone's
// 2400x1080 (the world capped at 1600x720) every 60 frames: both sizes meet
// the machine in the same state, so their ratio holds when its load swings
// between the rows above. The frames around a switch are not counted.
void BM_RenderRatio(benchmark::State& state) {
  constexpr int kSegment = 60, kSegments = 20;
  platform::VirtualDisplay display;
  if (!display.Start(2560, 1440)) {
    state.SkipWithError(display.error().c_str());
    return;
  }
  engine::Engine engine;
  std::unique_ptr<platform::SdlHost> host;
  try {
    platform::SdlHostOptions options;
    options.hidden = true;
    options.vsync = false;
    host = std::make_unique<platform::SdlHost>(engine, options);
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  engine.BeginBatch();
  auto* world = engine.CreateGameObject("World")->AddComponent<voxel::VoxelWorld>();
  world->settings.viewDistance = 8;
  world->settings.viewDistanceVertical = 2;
  world->settings.saveFileName = "";
  world->settings.modelList = "";
  world->settings.terrain.seed = 11;
  engine::GameObject* eye = engine.CreateGameObject("Camera");
  eye->AddComponent<voxel::VoxelCamera>();
  engine.EndBatch();
  world->SetAnchor(eye->transform());
  int frame = 0;
  auto pose = [&] {
    const float t = static_cast<float>(frame) / 60.0f;
    eye->transform()->SetPosition(glm::vec3(t * 5.0f, 26.0f, t * 1.5f));
    eye->transform()->SetEulerAngles(glm::vec3(18.0f, 60.0f + t * 9.0f, 0));
  };
  pose();
  world->GenerateAroundAnchorNow();
  engine.SetRenderHook([&] { host->renderer().Render(engine, app::SceneFromWorld(engine)); });
  const glm::ivec2 sizes[2] = {{1280, 720}, {2400, 1080}};
  double ms[2] = {0, 0};
  long counted[2] = {0, 0};
  bool resized = true;
  for (auto _ : state) {
    for (int segment = 0; segment < kSegments; ++segment) {
      const int which = segment % 2;
      engine::Screen::SetResolution(0, which ? 720 : 0, false);
      resized &= host->ResizeWindow(sizes[which]);
      for (int i = 0; i < kSegment; ++i, ++frame) {
        pose();
        const auto f0 = Clock::now();
        engine.Tick(1.0 / 60);
        host->Present();
        if (i >= 2) {
          ms[which] += Ms(Clock::now() - f0);
          ++counted[which];
        }
      }
    }
  }
  if (!resized) state.SkipWithError("the window did not take its new size");
  const double fps_small = 1000.0 * static_cast<double>(counted[0]) / ms[0];
  const double fps_phone = 1000.0 * static_cast<double>(counted[1]) / ms[1];
  state.counters["fps_1280x720"] = fps_small;
  state.counters["fps_2400x1080"] = fps_phone;
  // The goal: at least 0.8.
  state.counters["fps_ratio"] = fps_phone / fps_small;
  state.SetLabel("2400x1080 window (world capped at 1600x720) against 1280x720, interleaved");
}
BENCHMARK(BM_RenderRatio)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK(BM_RenderCameraPath)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
