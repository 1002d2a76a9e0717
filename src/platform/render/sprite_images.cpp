/*
 * Paints small white images in memory by asking a shape function how much of each pixel it covers
 * and storing the answer as alpha. BuiltinSprite finds the name in a table and runs its maker,
 * which hands its shape to Paint. Nothing is kept between calls, so each successful lookup paints
 * the image afresh.
 */
#include "platform/render/sprite_images.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace platform {
namespace {

// Coverage (0..1) of a pixel centre at distance `d` outside a shape's edge,
// with a one-texel soft edge.
float Cover(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

SpriteImage Paint(int size, float border, const std::function<float(float, float)>& coverage) {
  SpriteImage img;
  img.width = img.height = size;
  img.border = border;
  img.rgba.resize(static_cast<std::size_t>(size * size * 4));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float a = coverage(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
      unsigned char* p = &img.rgba[static_cast<std::size_t>((y * size + x) * 4)];
      // White even where alpha is 0, so linear filtering blends no dark fringe into the edge.
      p[0] = p[1] = p[2] = 255;
      p[3] = static_cast<unsigned char>(std::lround(a * 255));
    }
  }
  return img;
}

SpriteImage Disc() {
  constexpr int n = 128;
  return Paint(n, 0, [](float x, float y) { return Cover(std::hypot(x - n / 2.0f, y - n / 2.0f) - n / 2.0f + 1); });
}

// The outer radius is 64 - 1 = 63 and the inner 64 - 15 = 49; taking the smaller coverage leaves
// the band between them.
SpriteImage Ring() {
  constexpr int n = 128;
  return Paint(n, 0, [](float x, float y) {
    const float r = std::hypot(x - n / 2.0f, y - n / 2.0f);
    return std::min(Cover(r - (n / 2.0f - 1)), Cover((n / 2.0f - 15) - r));
  });
}

SpriteImage RoundedBox() {
  constexpr int n = 48;
  // The border of 16 exceeds the corner radius of 14, so the curves stay inside the unstretched
  // nine-slice corners.
  return Paint(n, 16, [](float x, float y) {
    const float radius = 14, far_edge = n - radius;
    const float cx = std::clamp(x, radius, far_edge), cy = std::clamp(y, radius, far_edge);
    return Cover(std::hypot(x - cx, y - cy) - radius);
  });
}

struct BuiltinRow {
  const char* name;
  SpriteImage (*make)();
};

constexpr BuiltinRow kBuiltins[] = {
    {"circle", Disc},        {"Knob", Disc},           {"ring", Ring},
    {"rounded", RoundedBox}, {"UISprite", RoundedBox}, {"Background", RoundedBox},
};

}  // namespace

std::optional<SpriteImage> BuiltinSprite(const std::string& name) {
  for (const BuiltinRow& row : kBuiltins)
    if (name == row.name) return row.make();
  return std::nullopt;
}

}  // namespace platform
