#pragma once
// Writing pictures as PNG (stb_image_write).
#include <string>
#include <vector>

namespace platform {

// `rgba` holds rows bottom to top (as GL reads them); the file is written top
// to bottom, fully opaque. Returns an empty string on success, else what went
// wrong, naming the file.
std::string WritePngBottomUp(const std::string& path, int width, int height, std::vector<unsigned char> rgba);

}  // namespace platform
