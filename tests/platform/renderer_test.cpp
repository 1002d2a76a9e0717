// The renderer on a real GL context (a hidden window, on Xvfb when there is
// no display): a small world with a preview, the outline cube and an
// interface panel; pixels of the frame and of the saved PNG are checked.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_tree.h"
#include "platform/gl_session.h"
#include "platform/test_world.h"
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
  void BuildUi() {
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    auto* root = canvas->transform();
    panel = engine::CreateImage("Panel", root, UiLayout::At({0, 1}, {220, -170}, {400, 300}), kPanel, "");
    engine::CreateText("Title", panel->transform(), UiLayout::At({0.5f, 1}, {0, -40}, {380, 60}), "Tombeck", 40)->color =
        vec4(1);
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
  BuildUi();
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
  int w = 0, h = 0, n = 0;
  unsigned char* png = stbi_load(path.c_str(), &w, &h, &n, 4);
  ASSERT_NE(png, nullptr);
  ASSERT_EQ(glm::ivec2(w, h), size);
  for (glm::ivec2 at : {glm::ivec2(5, 5), glm::ivec2(size.x / 2, size.y - 4), glm::ivec2(size) / 2}) {
    const unsigned char* row = png + (static_cast<std::size_t>(h - 1 - at.y) * static_cast<std::size_t>(w) + static_cast<std::size_t>(at.x)) * 4;
    const glm::u8vec4 mine = img.Pixel(at.x, at.y);
    EXPECT_EQ(glm::ivec3(row[0], row[1], row[2]), glm::ivec3(mine.r, mine.g, mine.b)) << at.x << "," << at.y;
    EXPECT_EQ(row[3], 255);
  }
  stbi_image_free(png);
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

  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 6);
  EXPECT_EQ(renderer.stats().chunksResident, 6);
  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 0);

  world.Remesh(*world.map.GetChunk({1, 0, 0}));
  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 1);

  world.map.Remove({2, 0, 1});
  host->Frame();
  EXPECT_EQ(renderer.stats().chunksMeshed, 0);
  EXPECT_EQ(renderer.stats().chunksResident, 5);
  EXPECT_GT(renderer.stats().drawCalls, 0);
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
  for (int y = with_overlay.height - 50; y < with_overlay.height; ++y)
    for (int x = 0; x < 300; ++x) bright += with_overlay.Pixel(x, y).r > 200;
  EXPECT_GT(bright, 100) << "overlay text";
  if (const char* keep = std::getenv("TOMBECK_KEEP_SCREENSHOTS"))
    renderer.SaveScreenshot((std::filesystem::path(keep) / "sprites_test.png").string());
}

}  // namespace
