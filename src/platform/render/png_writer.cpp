/*
 * Saves RGBA pixels whose first row is the bottom of the picture as a PNG, flipping the rows in
 * its own copy and creating the parent folder when needed. Every failure it detects comes back as
 * a message, and an empty string means success.
 */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "platform/render/png_writer.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#include "stb_image_write.h"
#pragma GCC diagnostic pop

namespace platform {

std::string WritePngBottomUp(const std::string& path, int width, int height, std::vector<unsigned char> rgba) {
  if (width <= 0 || height <= 0) return "screenshot " + path + ": nothing has been rendered yet";
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  if (rgba.size() != row * static_cast<std::size_t>(height))
    return "screenshot " + path + ": pixel buffer has the wrong size";
  // Swaps rows from the outside in: a height of 5 swaps 0 with 4 and 1 with 3, and row 2 stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row),
                     rgba.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * row));
  // Makes the picture fully opaque, whatever alpha the pixels carried.
  for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
  const std::filesystem::path p(path);
  std::error_code ec;
  if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
  if (ec) return "screenshot " + path + ": cannot create the folder: " + ec.message();
  if (!stbi_write_png(path.c_str(), width, height, 4, rgba.data(), static_cast<int>(row)))
    return "screenshot " + path + ": cannot be written";
  return {};
}

}  // namespace platform
