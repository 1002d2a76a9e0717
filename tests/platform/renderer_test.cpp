// The renderer on a real GL context (a hidden window, on Xvfb when there is
// no display): a small world with a preview, the outline cube and an
// interface panel; pixels of the frame and of the saved PNG are checked.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_tree.h"
#include "platform/gl_session.h"
#include "platform/render/chunk_cache.h"
#include "platform/render/clear_spot.h"
#include "platform/test_world.h"
#include "support/png_picture.h"
#include "support/temp_dir.h"

namespace {

using engine::UiLayout;
using glm::vec2;
using glm::vec4;

constexpr vec4 kPanel{0.1f, 0.2f, 0.6f, 1};
constexpr vec4 kBar{1.0f, 0.8f, 0.0f, 1};
constexpr vec4 kRing{0.0f, 1.0f, 0.3f, 1};
constexpr vec4 kRed{1.0f, 0.0f, 0.0f, 1};

struct Frame {
  glm::ivec3 At(const platform::FrameImage& img, vec2 p) const {
    const glm::u8vec4 c = img.Pixel(static_cast<int>(p.x), static_cast<int>(p.y));
    return {c.r, c.g, c.b};
  }
};

glm::ivec3 Rgb(vec4 c) { return glm::ivec3(glm::round(glm::vec3(c) * 255.0f)); }

bool Near(glm::ivec3 a, glm::ivec3 b, int tolerance = 12) {
  const glm::ivec3 d = glm::abs(a - b);
  return d.x <= tolerance && d.y <= tolerance && d.z <= tolerance;
}

class RendererTest : public ::testing::Test {
 protected:
  void CreateUi() {
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    auto* root = canvas->transform();
    panel = engine::CreateImage("Panel", root, UiLayout::At({0, 1}, {220, -170}, {400, 300}), kPanel, "");
    engine::CreateText("Title", panel->transform(), UiLayout::At({0.5f, 1}, {0, -40}, {380, 60}), "Tombeck", 40)
        ->color = vec4(1);
    bar = engine::CreateImage("Bar", panel->transform(), UiLayout::At({0.5f, 0}, {0, 40}, {360, 40}), kBar, "");
    bar->fillMethod = engine::FillMethod::Horizontal;
    bar->SetFillAmount(0.5f);
    ring = engine::CreateImage("Ring", root, UiLayout::At({1, 1}, {-120, -120}, {160, 160}), kRing, "circle");
    ring->fillMethod = engine::FillMethod::Radial360;
    ring->SetFillAmount(0.25f);
    faded = engine::CreateImage("Faded", panel->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {120, 60}), kRed, "");
    faded->gameObject()->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
  }

  // The world's chunks as the app lists them each frame.
  std::vector<platform::SceneChunk> Chunks() {
    std::vector<platform::SceneChunk> chunks;
    world.map.ForEach([&](voxel::Chunk& c) {
      if (c.mesh) chunks.push_back({c.coord(), c.mesh});
    });
    return chunks;
  }

  platform::RenderScene Scene(float aspect) {
    platform::RenderScene scene;
    scene.world = true;
    scene.chunks = Chunks();
    scene.view = glm::lookAt(glm::vec3(8, 24, -30), glm::vec3(8, 6, 8), glm::vec3(0, 1, 0));
    scene.projection = glm::perspective(glm::radians(60.0f), aspect, 0.1f, 500.0f);
    scene.viewDistance = 96;
    scene.crosshair = true;
    scene.outlineCell = voxel::Cell(2, 12, 0);
    platform::SceneMesh preview;
    preview.mesh = platformtest::BoxMesh(world.types, {4, 3, 4});
    preview.model = glm::translate(glm::mat4(1), glm::vec3(1, 14, 2));
    preview.color = vec4(1.0f, 0.15f, 0.15f, 0.6f);
    preview.translucent = true;
    scene.meshes.push_back(preview);
    return scene;
  }

  engine::Engine engine;
  platformtest::TestWorld world;
  engine::Image* panel = nullptr;
  engine::Image* bar = nullptr;
  engine::Image* ring = nullptr;
  engine::Image* faded = nullptr;
};

vec2 Center(const engine::Image* image) { return engine::ScreenRectOf(image->gameObject())->center(); }

TEST_F(RendererTest, DrawsWorldInterfaceAndSavesThePicture) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  world.Generate({-1, -1, -1}, {2, 1, 2});
  CreateUi();
  platform::Renderer& renderer = host->renderer();
  const glm::ivec2 size = host->renderSize();
  platform::RenderScene scene = Scene(static_cast<float>(size.x) / static_cast<float>(size.y));
  engine.SetRenderHook([&] { renderer.Render(engine, scene); });
  ASSERT_TRUE(host->Frame());
  ASSERT_TRUE(host->Frame());

  const platform::FrameImage img = renderer.ReadFrame();
  ASSERT_EQ(glm::ivec2(img.width, img.height), size);
  std::set<std::uint32_t> colours;
  for (int y = 0; y < img.height; y += 4)
    for (int x = 0; x < img.width; x += 4) {
      const glm::u8vec4 c = img.Pixel(x, y);
      colours.insert(static_cast<std::uint32_t>(c.r) << 16 | static_cast<std::uint32_t>(c.g) << 8 | c.b);
    }
  EXPECT_GT(colours.size(), 200u) << "a world with shading, fog and text has many colours";

  Frame f;
  // Sky above the hills: blue over red.
  const glm::ivec3 sky = f.At(img, {size.x * 0.5f, size.y - 3.0f});
  EXPECT_GT(sky.z, sky.x + 40);
  // Panel colour beside the title, the bar filled on its left half only.
  const engine::UiRect panel_rect = *engine::ScreenRectOf(panel->gameObject());
  EXPECT_TRUE(Near(f.At(img, panel_rect.min + vec2(6, panel_rect.height() * 0.6f)), Rgb(kPanel)));
  const engine::UiRect bar_rect = *engine::ScreenRectOf(bar->gameObject());
  EXPECT_TRUE(Near(f.At(img, {bar_rect.min.x + bar_rect.width() * 0.25f, bar_rect.center().y}), Rgb(kBar)));
  EXPECT_TRUE(Near(f.At(img, {bar_rect.min.x + bar_rect.width() * 0.75f, bar_rect.center().y}), Rgb(kPanel)));
  // A quarter of the disc, clockwise from the top: the upper right only.
  const engine::UiRect ring_rect = *engine::ScreenRectOf(ring->gameObject());
  const float q = ring_rect.width() * 0.2f;
  EXPECT_TRUE(Near(f.At(img, Center(ring) + vec2(q, q)), Rgb(kRing)));
  for (vec2 other : {vec2(-q, q), vec2(-q, -q), vec2(q, -q)})
    EXPECT_FALSE(Near(f.At(img, Center(ring) + other), Rgb(kRing), 60));
  // The half-transparent group blends red over the panel.
  EXPECT_TRUE(Near(f.At(img, Center(faded)), Rgb(glm::mix(kPanel, kRed, 0.5f)), 16));
  // The crosshair at the centre.
  const glm::ivec3 cross = f.At(img, vec2(size) * 0.5f);
  EXPECT_GT(std::min({cross.x, cross.y, cross.z}), 200);
  // Some pixel of the title is near white.
  const engine::UiRect title = *engine::ScreenRectOf(engine.Find("Title"));
  int white = 0;
  for (float y = title.min.y; y < title.max.y; y += 1)
    for (float x = title.min.x; x < title.max.x; x += 1) white += f.At(img, {x, y}).x > 220;
  EXPECT_GT(white, 40);

  // The translucent red preview: its centre on screen is red over the terrain.
  const glm::vec4 clip = scene.projection * scene.view * glm::vec4(2.5f, 15.0f, 3.5f, 1);
  const vec2 preview_px = (vec2(clip) / clip.w * 0.5f + 0.5f) * vec2(size);
  const glm::ivec3 p = f.At(img, preview_px);
  EXPECT_GT(p.x, p.y + 50) << "preview pixel " << p.x << "," << p.y << "," << p.z;
  EXPECT_GT(p.x, p.z + 50);

  // The PNG holds the same picture, top row first.
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "shot.png").string();
  ASSERT_EQ(renderer.SaveScreenshot(path), "");
  const testsupport::PngPicture png = testsupport::LoadPng(path, 4);
  ASSERT_FALSE(png.empty());
  ASSERT_EQ(glm::ivec2(png.width, png.height), size);
  for (glm::ivec2 at : {glm::ivec2(5, 5), glm::ivec2(size.x / 2, size.y - 4), glm::ivec2(size) / 2}) {
    const unsigned char* row = png.At(at.x, png.height - 1 - at.y);
    const glm::u8vec4 mine = img.Pixel(at.x, at.y);
    EXPECT_EQ(glm::ivec3(row[0], row[1], row[2]), glm::ivec3(mine.r, mine.g, mine.b)) << at.x << "," << at.y;
    EXPECT_EQ(row[3], 255);
  }
  if (const char* keep = std::getenv("TOMBECK_KEEP_SCREENSHOTS"))
    std::filesystem::copy_file(path, std::filesystem::path(keep) / "renderer_test.png",
                               std::filesystem::copy_options::overwrite_existing);
}

TEST_F(RendererTest, UploadsOnlyChunksWhoseMeshChanged) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  world.Generate({0, 0, 0}, {2, 0, 1});
  platform::Renderer& renderer = host->renderer();
  platform::RenderScene scene = Scene(16.0f / 9.0f);
  scene.meshes.clear();
  engine.SetRenderHook([&] {
    scene.chunks = Chunks();
    renderer.Render(engine, scene);
  });
  renderer.SetKeepFrames(true);  // each frame readable after the swap

  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 6);
  EXPECT_EQ(renderer.stats().chunksResident, 6);
  const platform::FrameImage first = renderer.ReadFrame();
  // Uploaded, the meshes keep no quads on the CPU, and the next frames are
  // drawn from the GPU's copies alone.
  world.map.ForEach([&](voxel::Chunk& c) {
    if (!c.mesh) return;
    EXPECT_TRUE(c.mesh->isReleased());
    EXPECT_EQ(c.mesh->quadBytes(), 0u);
  });
  EXPECT_GT(renderer.chunkMeshFootprint().quads, 100u);
  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 0);
  EXPECT_EQ(renderer.ReadFrame().rgba, first.rgba);

  world.Remesh(*world.map.GetChunk({1, 0, 0}));
  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 1);

  world.map.Remove({2, 0, 1});
  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 0);
  EXPECT_EQ(renderer.stats().chunksResident, 5);
  EXPECT_GT(renderer.stats().drawCalls, 0);
}

// The host warms the driver up with a scene of its own when it opens; none
// of it (its chunk, its meshes, its figures) may show in the game's frames.
TEST_F(RendererTest, WarmingUpLeavesNothingInLaterFrames) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  platform::Renderer& renderer = host->renderer();
  platform::RenderScene scene;
  scene.world = true;
  scene.view = glm::lookAt(glm::vec3(0.5f, 1.5f, -2.5f), glm::vec3(0.5f), glm::vec3(0, 1, 0));
  scene.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
  scene.background = glm::vec3(0);
  engine.SetRenderHook([&] { renderer.Render(engine, scene); });
  renderer.SetKeepFrames(true);
  host->Frame();
  const platform::FrameImage empty = renderer.ReadFrame();

  renderer.WarmUp();
  host->Frame();
  const platform::RenderStats& stats = renderer.stats();
  EXPECT_EQ(stats.chunksResident, 0);
  EXPECT_EQ(stats.chunksMeshedTotal, 0);
  EXPECT_EQ(stats.quadsDrawn, 0);
  EXPECT_EQ(renderer.ReadFrame().rgba, empty.rgba);
}

// A frame of the window's size is drawn into the window itself; one kept in
// the frame target (SetKeepFrames) is the same picture. A second frame of
// the same scene sets nothing but each chunk's place, and a picture asked
// for while frames go straight to the window is the next frame's.
TEST_F(RendererTest, DrawsIntoTheWindowWhenSizesMatchWithTheSamePictureAndFewUniformCalls) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  world.Generate({-1, -1, -1}, {2, 1, 2});
  CreateUi();
  platform::Renderer& renderer = host->renderer();
  const glm::ivec2 size = host->renderSize();
  const platform::RenderScene scene = Scene(static_cast<float>(size.x) / static_cast<float>(size.y));

  renderer.Render(engine, scene);
  ASSERT_TRUE(renderer.drewIntoWindow());
  const platform::FrameImage direct = renderer.ReadFrame();
  const platform::RenderStats& stats = renderer.stats();
  ASSERT_GT(stats.chunksDrawn, 10);
  renderer.Render(engine, scene);
  EXPECT_GT(stats.uniformWrites, 0);
  EXPECT_LE(stats.uniformWrites, stats.drawCalls + 12)
      << "an unchanged frame writes the place of each mesh it draws and little else (" << stats.drawCalls
      << " draws of " << stats.chunksDrawn << " chunks)";

  renderer.SetKeepFrames(true);
  renderer.Render(engine, scene);
  EXPECT_FALSE(renderer.drewIntoWindow());
  const platform::FrameImage kept = renderer.ReadFrame();
  ASSERT_EQ(glm::ivec2(kept.width, kept.height), glm::ivec2(direct.width, direct.height));
  int differing = 0;
  for (int y = 0; y < kept.height; ++y)
    for (int x = 0; x < kept.width; ++x) {
      const glm::ivec4 d = glm::abs(glm::ivec4(kept.Pixel(x, y)) - glm::ivec4(direct.Pixel(x, y)));
      differing += std::max({d.r, d.g, d.b}) > 2;
    }
  EXPECT_LE(differing, kept.width * kept.height / 1000) << "the two targets drew different pictures";

  renderer.SetKeepFrames(false);
  renderer.Render(engine, scene);
  ASSERT_TRUE(renderer.drewIntoWindow());
  testsupport::TempDir dir;
  const std::string first = renderer.SaveScreenshotInFolder(dir.str());
  const std::string second = renderer.SaveScreenshotInFolder(dir.str());
  ASSERT_FALSE(first.empty());
  EXPECT_NE(first, second) << "two pictures in one second get their own names";
  EXPECT_FALSE(std::filesystem::exists(first)) << "the frame in the window may be gone: the next one is taken";
  renderer.Render(engine, scene);
  EXPECT_FALSE(renderer.drewIntoWindow()) << "the pictured frame goes through the frame target";
  for (const std::string& path : {first, second}) {
    const testsupport::PngPicture png = testsupport::LoadPng(path, 4);
    ASSERT_FALSE(png.empty()) << path;
    EXPECT_EQ(glm::ivec2(png.width, png.height), size);
  }
  renderer.Render(engine, scene);
  EXPECT_TRUE(renderer.drewIntoWindow()) << "and the frames after it go straight to the window again";
}

// Stars at night and none by day: isolated bright points over the sky.
TEST_F(RendererTest, TheNightSkyHasStarsAndTheDaySkyNone) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  world.Generate({0, 0, 0}, {0, 0, 0});
  platform::Renderer& renderer = host->renderer();
  platform::RenderScene scene = Scene(16.0f / 9.0f);
  scene.meshes.clear();
  scene.crosshair = false;
  scene.outlineCell.reset();
  // High above the world, looking up and away from the noon sun and the moon.
  scene.view = glm::lookAt(glm::vec3(8, 300, 8), glm::vec3(8, 300.6f, 7.2f), glm::vec3(0, 1, 0));
  auto points = [&](platform::SkyState sky) {
    scene.sky = sky;
    renderer.Render(engine, scene);
    const platform::FrameImage img = renderer.ReadFrame();
    int n = 0;
    for (int y = 0; y < img.height; ++y)
      for (int x = 1; x < img.width; ++x) {
        const glm::ivec4 a(img.Pixel(x, y)), b(img.Pixel(x - 1, y));
        n += (a.r + a.g + a.b) - (b.r + b.g + b.b) > 150;
      }
    return n;
  };
  EXPECT_GT(points(platform::SkyAt(0.0)), 10) << "midnight";
  EXPECT_EQ(points(platform::SkyAt(0.5)), 0) << "noon";
  EXPECT_EQ(points(platform::DaySky()), 0);
}

// A world that appears at once is uploaded over several frames, nearest
// chunk first, so that no frame stalls on all of it.
TEST_F(RendererTest, ChunkUploadsAreSpreadOverFramesNearestFirst) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  platform::Renderer& renderer = host->renderer();
  platform::RenderScene scene = Scene(16.0f / 9.0f);
  scene.meshes.clear();
  scene.outlineCell.reset();
  // Far out along -z with a narrow view: of four chunks in a row along +x
  // only the first, the nearest, is in sight.
  scene.viewDistance = 400;
  scene.view = glm::lookAt(glm::vec3(8, 8, -200), glm::vec3(8, 8, 8), glm::vec3(0, 1, 0));
  scene.projection = glm::perspective(glm::radians(4.0f), 16.0f / 9.0f, 0.1f, 500.0f);
  renderer.Render(engine, scene);
  const int sky_only = renderer.stats().drawCalls;

  world.Generate({0, 0, 0}, {3, 0, 0});
  renderer.SetChunkUploadBudget(1);  // one chunk a frame
  for (int frame = 0; frame < 4; ++frame) {
    scene.chunks = Chunks();
    renderer.Render(engine, scene);
    SCOPED_TRACE(frame);
    EXPECT_EQ(renderer.stats().chunksMeshed, 1);
    EXPECT_EQ(renderer.stats().chunksWaiting, 3 - frame);
    EXPECT_GT(renderer.stats().drawCalls, sky_only) << "the chunk in sight came first";
  }
  const int all_in = renderer.stats().drawCalls;
  // Changed meshes: the near one goes first, the far one keeps its old mesh
  // meanwhile (nothing in sight goes missing).
  world.Remesh(*world.map.GetChunk({3, 0, 0}));
  world.Remesh(*world.map.GetChunk({0, 0, 0}));
  scene.chunks = Chunks();
  renderer.Render(engine, scene);
  EXPECT_EQ(renderer.stats().chunksWaiting, 1);
  EXPECT_EQ(renderer.stats().drawCalls, all_in);
  renderer.SetChunkUploadBudget(platform::ChunkCache::kDefaultByteBudget);
  scene.chunks = Chunks();
  renderer.Render(engine, scene);
  EXPECT_EQ(renderer.stats().chunksMeshed, 1);
  EXPECT_EQ(renderer.stats().chunksWaiting, 0);
}

TEST_F(RendererTest, WithoutAWorldClearsToTheBackgroundUnderTheInterface) {
  OPEN_HOST_OR_SKIP(host, engine, 320, 180);
  platform::Renderer& renderer = host->renderer();
  platform::RenderScene scene;
  scene.background = glm::vec3(0.2f, 0.4f, 0.6f);
  engine.SetRenderHook([&] { renderer.Render(engine, scene); });
  host->Frame();
  const platform::FrameImage img = renderer.ReadFrame();
  EXPECT_TRUE(Near(Frame{}.At(img, {10, 10}), Rgb(vec4(scene.background, 1)), 2));
  EXPECT_EQ(renderer.stats().chunksResident, 0);
}

}  // namespace

namespace {

TEST_F(RendererTest, SpritesIconsAndTheOverlay) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  platform::Renderer& renderer = host->renderer();
  int resolved = 0;
  renderer.SetSpriteResolver([&](const std::string& name) {
    ++resolved;
    if (name == "icon/box")
      renderer.RenderMeshIcon(name, *platformtest::BoxMesh(world.types, {3, 2, 3}, "Brick"), glm::vec3(-0.5f),
                              glm::vec3(2.5f, 1.5f, 2.5f), 96);
  });
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  auto* icon = engine::CreateImage("Icon", canvas->transform(), UiLayout::At({0.5f, 0.5f}, {-300, 0}, {240, 240}),
                                   vec4(1), "icon/box");
  auto* rounded = engine::CreateImage("Rounded", canvas->transform(), UiLayout::At({0.5f, 0.5f}, {100, 0}, {300, 200}),
                                      kBar, "rounded");
  auto* unknown = engine::CreateImage("Unknown", canvas->transform(), UiLayout::At({0.5f, 0}, {0, 60}, {100, 60}),
                                      kRing, "no-such-sprite");
  platform::RenderScene scene;
  scene.background = glm::vec3(0);
  engine.SetRenderHook([&] { renderer.Render(engine, scene); });
  host->Frame();
  host->Frame();
  const platform::FrameImage img = renderer.ReadFrame();
  Frame f;
  const engine::UiRect icon_rect = *engine::ScreenRectOf(icon->gameObject());
  EXPECT_GT(f.At(img, icon_rect.center()).x, 40) << "the brick box is drawn in the icon";
  EXPECT_EQ(f.At(img, icon_rect.min + vec2(2, 2)), glm::ivec3(0)) << "the icon's background is transparent";
  const engine::UiRect r = *engine::ScreenRectOf(rounded->gameObject());
  EXPECT_TRUE(Near(f.At(img, r.center()), Rgb(kBar)));
  EXPECT_EQ(f.At(img, r.min + vec2(1, 1)), glm::ivec3(0)) << "rounded corner";
  EXPECT_TRUE(Near(f.At(img, r.min + vec2(r.width() * 0.5f, 2)), Rgb(kBar))) << "the edge between the corners is full";
  EXPECT_TRUE(Near(f.At(img, Center(unknown)), Rgb(kRing))) << "an unknown sprite is a plain rectangle";
  EXPECT_EQ(resolved, 2) << "each unknown name is resolved once";

  renderer.SetOverlayVisible(true);
  host->Frame();
  const platform::FrameImage with_overlay = renderer.ReadFrame();
  int bright = 0;
  // Below the gold and level boxes of the HUD (the top 184 canvas units),
  // never over them: its white text lands there, where the frame without it
  // had none.
  const float k = canvas->scaleFactor();
  for (int y = with_overlay.height - static_cast<int>(232 * k); y < with_overlay.height - static_cast<int>(184 * k);
       ++y)
    for (int x = static_cast<int>(20 * k); x < static_cast<int>(320 * k); ++x)
      bright += with_overlay.Pixel(x, y).r > 200 && img.Pixel(x, y).r <= 200;
  EXPECT_GT(bright, 50) << "overlay text";
  EXPECT_EQ(with_overlay.Pixel(10, with_overlay.height - 100), img.Pixel(10, img.height - 100))
      << "the top-left corner, where the gold is, stays as it was";
  if (const char* keep = std::getenv("TOMBECK_KEEP_SCREENSHOTS"))
    renderer.SaveScreenshot((std::filesystem::path(keep) / "sprites_test.png").string());
}

}  // namespace

namespace {

// With the height capped below the window's (a phone's 1440 rows drawn at
// 720), the world is drawn at the cap but the interface at the window's
// pixels: a label comes out as it does on an uncapped screen of the window's
// size, pixel for pixel, not a soft enlargement of a half-size one.
TEST(RendererHighDensityTest, TheInterfaceIsDrawnAtTheWindowsPixelsUnderAHeightCap) {
  engine::Engine engine;
  OPEN_HOST_OR_SKIP(host, engine, 1280, 720);
  platform::Renderer& renderer = host->renderer();
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  auto* panel = engine::CreateImage("Panel", canvas->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {640, 160}),
                                    kPanel, "rounded");
  engine::CreateText("Label", panel->transform(), UiLayout::Fill(), "Sharp text, 1280 wide", 40)->color = vec4(1);
  platform::RenderScene scene;
  scene.background = glm::vec3(0);
  engine.SetRenderHook([&] { renderer.Render(engine, scene); });

  auto frame_at = [&](int cap_height) {
    engine::Screen::SetResolution(cap_height * 16 / 9, cap_height, false);
    host->Frame();
    host->Frame();
    return renderer.ReadFrame();
  };
  const platform::FrameImage capped = frame_at(360);
  EXPECT_EQ(glm::ivec2(engine.app().screenWidth, engine.app().screenHeight), glm::ivec2(640, 360))
      << "the world and the touches keep the cap";
  ASSERT_EQ(glm::ivec2(capped.width, capped.height), glm::ivec2(1280, 720));
  const platform::FrameImage native = frame_at(720);
  ASSERT_EQ(glm::ivec2(native.width, native.height), glm::ivec2(1280, 720));

  int differing = 0, inked = 0;
  for (int y = 280; y < 440; ++y)
    for (int x = 320; x < 960; ++x) {
      const glm::ivec4 a(capped.Pixel(x, y)), b(native.Pixel(x, y));
      differing += glm::any(glm::greaterThan(glm::abs(a - b), glm::ivec4(8)));
      inked += b.r > 200;
    }
  EXPECT_GT(inked, 2000) << "the label is drawn";
  EXPECT_LT(differing, 640 * 160 / 100) << "the capped frame's label matches the native one";
}

// The world shader makes each quad's corners itself; where a block face, a
// torch's post (on the floor and on a wall) and a plant's card land on
// screen is where voxel::ExpandQuad's vertices project.
TEST_F(RendererTest, PackedQuadsOfEveryFormLandWhereTheirExpansionSays) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  platform::Renderer& renderer = host->renderer();
  renderer.SetKeepFrames(true);
  platform::RenderScene scene;
  scene.world = true;
  scene.view = glm::lookAt(glm::vec3(8.3f, 8.4f, 5.5f), glm::vec3(8, 8, 8), glm::vec3(0, 1, 0));
  scene.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
  const std::uint32_t lit = voxel::PackLit(15, 0, 0, voxel::kOpenShades);
  const voxel::Color32 white(255, 255, 255);
  struct Case {
    const char* what;
    voxel::PackedQuad quad;
    bool cutout;
  };
  const Case cases[] = {
      {"a block face", {voxel::PackPlace(8, 8, 8), voxel::PackShape(1, 1, 5), white.Packed(), lit}, false},
      {"a wide face", {voxel::PackPlace(7, 8, 8), voxel::PackShape(2, 1, 5), white.Packed(), lit}, false},
      {"a torch's post, front",
       {voxel::PackPlace(8, 8, 8), voxel::PackShape(1, 1, 5, voxel::QuadForm::Torch, 2), white.Packed(), lit},
       false},
      {"a torch's post on a wall",
       {voxel::PackPlace(8, 8, 8), voxel::PackShape(1, 1, 5, voxel::QuadForm::Torch, 1), white.Packed(), lit},
       false},
      {"a plant's card",
       {voxel::PackPlace(8, 8, 8), voxel::PackShape(1, 1, 1, voxel::QuadForm::Plant), white.Packed(), lit},
       true},
  };
  renderer.Render(engine, scene);
  const platform::FrameImage empty = renderer.ReadFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto mesh = std::make_shared<voxel::ChunkMesh>();
    (c.cutout ? mesh->cutout : mesh->opaque).quads.push_back(c.quad);
    scene.chunks = {{voxel::ChunkCoord{0}, mesh}};
    renderer.Render(engine, scene);
    const platform::FrameImage img = renderer.ReadFrame();
    // Where the expansion's corners project.
    voxel::MeshVertex v[4];
    voxel::ExpandQuad(c.quad, v);
    glm::vec2 lo(1e9f), hi(-1e9f);
    for (const voxel::MeshVertex& corner : v) {
      const glm::vec4 clip = scene.projection * scene.view * glm::vec4(corner.x, corner.y, corner.z, 1);
      const glm::vec2 px = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(640, 360);
      lo = glm::min(lo, px);
      hi = glm::max(hi, px);
    }
    // Where the frame changed.
    glm::ivec2 drawn_lo(1 << 20), drawn_hi(-1);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        const glm::ivec4 d = glm::abs(glm::ivec4(img.Pixel(x, y)) - glm::ivec4(empty.Pixel(x, y)));
        if (std::max({d.r, d.g, d.b}) <= 8) continue;
        drawn_lo = glm::min(drawn_lo, glm::ivec2(x, y));
        drawn_hi = glm::max(drawn_hi, glm::ivec2(x, y));
      }
    ASSERT_GE(drawn_hi.x, 0) << "nothing drawn";
    EXPECT_GE(static_cast<float>(drawn_lo.x), lo.x - 2);
    EXPECT_GE(static_cast<float>(drawn_lo.y), lo.y - 2);
    EXPECT_LE(static_cast<float>(drawn_hi.x), hi.x + 2);
    EXPECT_LE(static_cast<float>(drawn_hi.y), hi.y + 2);
    // The drawn part spans most of the projected box (a plant's tuft has gaps).
    EXPECT_GT(static_cast<float>(drawn_hi.x - drawn_lo.x), (hi.x - lo.x) * 0.6f);
    EXPECT_GT(static_cast<float>(drawn_hi.y - drawn_lo.y), (hi.y - lo.y) * 0.4f);
  }
}

// Dynamic resolution lowers the world's pixels only: the interface is drawn
// at the window's pixels as before, and the screen keeps its size.
TEST_F(RendererTest, AWorldDrawnAtHalfSizeLeavesTheInterfaceAsItWas) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  world.Generate({-1, -1, -1}, {2, 1, 2});
  CreateUi();
  platform::Renderer& renderer = host->renderer();
  const platform::RenderScene scene = Scene(16.0f / 9.0f);
  renderer.Render(engine, scene);
  const platform::FrameImage full = renderer.ReadFrame();
  ASSERT_EQ(renderer.worldSize(), glm::ivec2(640, 360));

  renderer.SetDynamicResolution(true);
  for (int i = 0; i < 600; ++i) renderer.dynamicResolution().Update(100.0);
  renderer.Render(engine, scene);
  EXPECT_EQ(renderer.worldSize(), glm::ivec2(320, 180));
  EXPECT_EQ(glm::ivec2(engine.app().screenWidth, engine.app().screenHeight), glm::ivec2(640, 360));
  const platform::FrameImage half = renderer.ReadFrame();
  ASSERT_EQ(glm::ivec2(half.width, half.height), glm::ivec2(640, 360));
  engine::UiRect panel_rect = *engine::ScreenRectOf(panel->gameObject());
  panel_rect.min += glm::vec2(2);
  panel_rect.max -= glm::vec2(2);
  int differing = 0, world_differing = 0;
  for (int y = 0; y < full.height; ++y)
    for (int x = 0; x < full.width; ++x) {
      const glm::ivec4 a(full.Pixel(x, y)), b(half.Pixel(x, y));
      const bool differs = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 2;
      if (panel_rect.Contains(glm::vec2(x, y)))
        differing += differs;
      else
        world_differing += differs;
    }
  EXPECT_EQ(differing, 0) << "the opaque panel and its text are drawn at the window's pixels";
  EXPECT_GT(world_differing, 100) << "the world is softer at half size";
  renderer.SetDynamicResolution(false);
  renderer.Render(engine, scene);
  EXPECT_EQ(renderer.worldSize(), glm::ivec2(640, 360)) << "off: back to the full size";
}

// Under a height cap the world is scaled once, straight into the window, and
// the interface drawn over it there; a kept frame goes through the frame
// targets instead. Both are the same picture, world and interface.
TEST_F(RendererTest, ACappedFrameScaledIntoTheWindowIsTheKeptFramesPicture) {
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  world.Generate({-1, -1, -1}, {2, 1, 2});
  CreateUi();
  platform::Renderer& renderer = host->renderer();
  engine::Screen::SetResolution(320, 180, false);
  const platform::RenderScene scene = Scene(16.0f / 9.0f);
  renderer.Render(engine, scene);
  renderer.Render(engine, scene);
  ASSERT_TRUE(renderer.drewIntoWindow()) << "no frame target for the interface";
  const platform::FrameImage composite = renderer.ReadFrame();
  renderer.SetKeepFrames(true);
  renderer.Render(engine, scene);
  ASSERT_FALSE(renderer.drewIntoWindow());
  const platform::FrameImage kept = renderer.ReadFrame();
  ASSERT_EQ(glm::ivec2(composite.width, composite.height), glm::ivec2(640, 360));
  ASSERT_EQ(glm::ivec2(kept.width, kept.height), glm::ivec2(640, 360));
  int differing = 0;
  std::set<std::uint32_t> colours;
  for (int y = 0; y < kept.height; ++y)
    for (int x = 0; x < kept.width; ++x) {
      const glm::ivec4 a(composite.Pixel(x, y)), b(kept.Pixel(x, y));
      differing += std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)}) > 2;
      colours.insert(static_cast<std::uint32_t>(a.r) << 16 | static_cast<std::uint32_t>(a.g) << 8 |
                     static_cast<std::uint32_t>(a.b));
    }
  EXPECT_GT(colours.size(), 200u) << "the world is drawn under the interface";
  EXPECT_LE(differing, kept.width * kept.height / 1000) << "the composite differs from the kept frame";
}

// F2's picture is the frame as it was; the next frames say where it went.
TEST(RendererNoticeTest, ASavedScreenshotIsAnnouncedOnScreenNotInThePicture) {
  engine::Engine engine;
  OPEN_HOST_OR_SKIP(host, engine, 640, 360);
  platform::Renderer& renderer = host->renderer();
  platform::RenderScene scene;
  scene.background = glm::vec3(0);
  engine.SetRenderHook([&] { renderer.Render(engine, scene); });
  host->Frame();
  testsupport::TempDir dir;
  const std::string path = renderer.SaveScreenshotInFolder(dir.str());
  ASSERT_FALSE(path.empty());
  // A frame drawn straight into the window is saved once the next one is
  // drawn; by then the notice is up either way.
  host->Frame();
  EXPECT_EQ(renderer.notice(), platform::ScreenshotNotice(path));
  EXPECT_EQ(renderer.notice().find('/'), std::string::npos) << "the name, not the folder";
  host->Frame();
  const platform::FrameImage shown = renderer.ReadFrame();
  int lit = 0;
  for (int y = shown.height * 66 / 100 - 10; y < shown.height * 66 / 100 + 10; ++y)
    for (int x = 0; x < shown.width; ++x) lit += shown.Pixel(x, y).r > 150;
  EXPECT_GT(lit, 100) << "the notice is on screen";
  const testsupport::PngPicture saved = testsupport::LoadPng(path, 3);
  ASSERT_FALSE(saved.empty());
  int saved_lit = 0;
  for (std::size_t i = 0; i < saved.pixels.size(); i += 3) saved_lit += saved.pixels[i] > 150;
  EXPECT_EQ(saved_lit, 0) << "the picture holds the frame, not the notice";
}

}  // namespace
