#pragma once
// 32-bit RGBA colour, one byte per channel, as voxels and model cells store it.
#include <cstdint>

namespace voxel {

struct Color32 {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}

  constexpr std::uint32_t Packed() const {
    return std::uint32_t(r) | std::uint32_t(g) << 8 | std::uint32_t(b) << 16 | std::uint32_t(a) << 24;
  }
  static constexpr Color32 FromPacked(std::uint32_t v) {
    return Color32(std::uint8_t(v), std::uint8_t(v >> 8), std::uint8_t(v >> 16), std::uint8_t(v >> 24));
  }
  friend constexpr bool operator==(Color32 x, Color32 y) { return x.Packed() == y.Packed(); }
};

inline constexpr Color32 kWhite{255, 255, 255, 255};

// Channel-wise product (255 is one), the way a tint colours a base colour.
constexpr Color32 Multiply(Color32 x, Color32 y) {
  auto mul = [](int p, int q) { return std::uint8_t((p * q + 127) / 255); };
  return Color32(mul(x.r, y.r), mul(x.g, y.g), mul(x.b, y.b), mul(x.a, y.a));
}

}  // namespace voxel
