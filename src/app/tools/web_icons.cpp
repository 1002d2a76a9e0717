// Draws the browser build's home-screen icons from the first house model:
//   tombeck_web_icons ASSETS_DIR OUT_DIR   writes icon-192.png and icon-512.png
// The house sits on the page's background colour, a margin around it that
// keeps it whole when a phone masks the icon to a circle.
#include <cstdio>
#include <string>
#include <vector>

#include "game/ui/house_icon.h"
#include "platform/render/png_writer.h"
#include "voxel/model_loader.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: tombeck_web_icons ASSETS_DIR OUT_DIR\n");
    return 2;
  }
  try {
    auto types = voxel::VoxelDefinitions::WithDefaults();
    const auto models = voxel::LoadModelList(std::string(argv[1]) + "/models/index.txt", types);
    if (models.empty() || !models.front()) throw std::runtime_error("no house model in " + std::string(argv[1]));
    for (const int size : {192, 512}) {
      const int house = size * 7 / 10;  // the maskable safe zone is the middle 80%
      const tombeck::IconImage icon = tombeck::RenderHouseIcon(*models.front(), house);
      const unsigned char background[3] = {0x14, 0x16, 0x1e};
      std::vector<unsigned char> rgba(static_cast<std::size_t>(size) * size * 4);
      const int offset = (size - house) / 2;
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          float c[3] = {float(background[0]), float(background[1]), float(background[2])};
          const int ix = x - offset, iy = y - offset;
          if (ix >= 0 && iy >= 0 && ix < icon.width && iy < icon.height) {
            const std::uint8_t* p = &icon.rgba[(static_cast<std::size_t>(iy) * icon.width + ix) * 4];
            const float a = p[3] / 255.0f;
            for (int k = 0; k < 3; ++k) c[k] = c[k] * (1 - a) + p[k] * a;
          }
          // The writer takes rows bottom to top.
          unsigned char* out = &rgba[(static_cast<std::size_t>(size - 1 - y) * size + x) * 4];
          for (int k = 0; k < 3; ++k) out[k] = static_cast<unsigned char>(c[k] + 0.5f);
          out[3] = 255;
        }
      const std::string path = std::string(argv[2]) + "/icon-" + std::to_string(size) + ".png";
      if (std::string error = platform::WritePngBottomUp(path, size, size, rgba); !error.empty())
        throw std::runtime_error(error);
      std::printf("%s\n", path.c_str());
    }
  } catch (const std::exception& e) {
    std::fprintf(stderr, "tombeck_web_icons: %s\n", e.what());
    return 1;
  }
  return 0;
}
