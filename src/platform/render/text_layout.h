#pragma once
// Laying a label out in its rectangle: lines broken at '\n' and wrapped at
// spaces to the rectangle's width (a word longer than the width stays whole
// and overflows), each line aligned by the anchor, baselines on whole pixels.
// Screen pixels, origin bottom-left, y up.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace platform {

class Font;

struct PlacedGlyph {
  char32_t codepoint = 0;
  glm::vec2 pen{0};  // on the baseline, at the glyph's origin
};

struct TextBlock {
  std::vector<PlacedGlyph> glyphs;  // spaces and line breaks are not listed
  std::vector<float> lineWidths;
  float lineHeight = 0;
};

TextBlock LayoutText(const Font& font, const std::u32string& text, float px, const engine::UiRect& rect,
                     engine::TextAnchor alignment);

}  // namespace platform
