// The real game in a window, under a virtual display of its own (Xvfb with
// Mesa's software GL), playing tests/app/scripts/screens.script: each saved
// screen must show a picture, and the house preview must wear its site
// colour where it stands, blue-white on a free site, red on a taken one.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "support/png_picture.h"

namespace {

constexpr int kShotWidth = 1280, kShotHeight = 720;

struct Rgb {
  int r, g, b;
};

std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;

  // x, y from the top-left, as the picture is stored.
  Rgb At(int x, int y) const {
    const unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
    return {p[0], p[1], p[2]};
  }
  // The mean over the (2r + 1)-pixel square around (x, y): block faces wear
  // textured tiles, so one pixel is as much the tile's grain as the colour.
  Rgb Around(int x, int y, int r) const {
    Rgb sum{0, 0, 0};
    for (int j = y - r; j <= y + r; ++j)
      for (int i = x - r; i <= x + r; ++i) {
        const Rgb c = At(i, j);
        sum.r += c.r, sum.g += c.g, sum.b += c.b;
      }
    const int n = (2 * r + 1) * (2 * r + 1);
    return {sum.r / n, sum.g / n, sum.b / n};
  }
};

Picture Load(const std::string& path) {
  testsupport::PngPicture png = testsupport::LoadPng(path, 3);
  return {png.width, png.height, std::move(png.pixels)};
}

// A rendered screen has many colours, and no one colour covers most of it
// (a blank, cleared or single-panel frame fails both).
void ExpectNotBlank(const Picture& picture, const std::string& name) {
  std::map<std::uint32_t, std::size_t> counts;
  for (std::size_t i = 0; i + 2 < picture.rgb.size(); i += 3)
    ++counts[(picture.rgb[i] << 16) | (picture.rgb[i + 1] << 8) | picture.rgb[i + 2]];
  std::size_t most = 0;
  for (const auto& [colour, n] : counts) most = std::max(most, n);
  const std::size_t pixels = picture.rgb.size() / 3;
  EXPECT_GE(counts.size(), 200u) << name << " has only " << counts.size() << " colours";
  EXPECT_LT(most, pixels * 7 / 10) << name << " is mostly one colour";
}

// The preview stands just above the crosshair in both preview screens; these
// points lie on its walls, clear of the crosshair and the door.
const std::pair<int, int> kPreviewPoints[] = {{600, 310}, {680, 310}};

TEST(ScreenshotTest, ShortPlayShowsEveryScreenAndThePreviewInItsSiteColour) {
  const std::string xvfb = tombeck_test::FindInPath("xvfb-run");
  const char* display = std::getenv("DISPLAY");
  if (xvfb.empty() && !(display && *display)) GTEST_SKIP() << "neither xvfb-run nor a display is available";

  const std::string dir = tombeck_test::MakeTempDir("tombeck-screens");
  const std::vector<std::string> game{
      "--data-dir",    "data", "--size", "1280x720", "--script", TOMBECK_SOURCE_DIR "/tests/app/scripts/screens.script",
      "--screenshots", "shots"};
  // The sanitizer build's leak check would report the system GL, X11 and
  // audio libraries at exit; the sound device is not this test's business.
  const std::vector<std::string> env{"ASAN_OPTIONS=detect_leaks=0", "SDL_AUDIODRIVER=dummy"};
  tombeck_test::GameRun run;
  if (!xvfb.empty()) {
    std::vector<std::string> args{"-a", "-s", "-screen 0 1280x720x24", tombeck_test::GameBinary()};
    args.insert(args.end(), game.begin(), game.end());
    run = tombeck_test::RunProgram(xvfb, args, dir, env);
  } else {
    run = tombeck_test::RunGame(game, dir, env);
  }
  ASSERT_TRUE(run.Succeeded()) << "in " << dir << ": " << run.Describe();

  std::map<std::string, Picture> shots;
  for (const char* name :
       {"01-start-screen", "02-shop", "03-preview-free", "04-half-built", "05-build-complete", "06-preview-blocked"}) {
    Picture& picture = shots[name] = Load(dir + "/shots/" + name + ".png");
    ASSERT_EQ(picture.width, kShotWidth) << name << ".png is missing or not a 1280x720 picture, in " << dir;
    ASSERT_EQ(picture.height, kShotHeight) << name;
    ExpectNotBlank(picture, name);
  }

  for (const auto& [x, y] : kPreviewPoints) {
    // The preview is see-through, so what lies behind it tints both: each is
    // told by its own hue and by how it differs from the other at that point.
    const Rgb free = shots["03-preview-free"].Around(x, y, 3);
    EXPECT_GT(free.b - free.r, 12) << "the preview on a free site is blue-white, at (" << x << ", " << y
                                   << "): " << free;
    const Rgb taken = shots["06-preview-blocked"].Around(x, y, 3);
    EXPECT_GT(taken.r - std::max(taken.g, taken.b), 40)
        << "the preview over the finished house is red, at (" << x << ", " << y << "): " << taken;
    EXPECT_GT(free.b - taken.b, 30) << "at (" << x << ", " << y << "): " << free << " against " << taken;
    EXPECT_GT(taken.r - free.r, 20) << "at (" << x << ", " << y << "): " << free << " against " << taken;
  }
  // The red is the site test's answer: Build on that site did nothing.
  const auto doc = nlohmann::json::parse(tombeck_test::ReadTextFile(dir + "/06-blocked.json"), nullptr, false);
  ASSERT_TRUE(doc.is_object()) << "06-blocked.json is missing, in " << dir;
  EXPECT_EQ(doc["playerBuilder"]["modelBuilders"].size(), 1u) << "a house was placed on the taken site";

  if (!HasFailure())
    std::filesystem::remove_all(dir);
  else
    std::cerr << "the screenshots are in " << dir << "/shots\n";
}

}  // namespace
