#pragma once
// The interface's built-in sprites, drawn procedurally (no image files): a
// disc, a ring and a rounded box, under their own names and the names of the
// stock sprites widgets are often given ("Knob", "UISprite", "Background").
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct SpriteImage {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;  // rows top to bottom
  float border = 0;                 // nine-slice border in texels; 0 stretches the whole image
};

std::optional<SpriteImage> BuiltinSprite(const std::string& name);

}  // namespace platform
