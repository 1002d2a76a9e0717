/*
 * Decodes an image file with stb_image, whose implementation is compiled here, and copies the
 * pixels into a vector the picture owns.
 */
#include "support/png_picture.h"

#include <memory>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace testsupport {

PngPicture LoadPng(const std::string& path, int channels) {
  PngPicture picture;
  int stored = 0;
  // `stored` receives the file's own channel count; the pixels come back converted to `channels`,
  // so the sizes below use that.
  std::unique_ptr<unsigned char, void (*)(void*)> data(
      stbi_load(path.c_str(), &picture.width, &picture.height, &stored, channels), stbi_image_free);
  if (!data) return {};
  picture.channels = channels;
  // Widened before multiplying, so the byte count is not computed in int: 2 x 3 pixels of 4
  // channels copy 24 bytes.
  picture.pixels.assign(data.get(), data.get() + static_cast<std::size_t>(picture.width) *
                                                     static_cast<std::size_t>(picture.height) *
                                                     static_cast<std::size_t>(channels));
  return picture;
}

}  // namespace testsupport
