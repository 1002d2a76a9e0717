#pragma once
// Pictures the game saved as PNG, read back for tests (stb_image).
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

struct PngPicture {
  int width = 0, height = 0;
  int channels = 0;                   // per pixel in `pixels`, as asked for
  std::vector<unsigned char> pixels;  // rows from the top, as the file stores them

  bool empty() const { return pixels.empty(); }
  // The first channel of pixel (x, y), x from the left and y from the top.
  const unsigned char* At(int x, int y) const {
    return &pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) *
                   static_cast<std::size_t>(channels)];
  }
};

// The picture at `path` with `channels` (3 RGB, 4 RGBA) per pixel; empty when
// the file is missing or no PNG.
PngPicture LoadPng(const std::string& path, int channels);

}  // namespace testsupport
