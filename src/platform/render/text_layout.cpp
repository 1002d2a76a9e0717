/*
 * Turns a label's string into pen positions inside a rectangle. LayoutText swaps characters it
 * cannot draw, BreakLines splits the result into measured lines, and the anchor then places the
 * block and each line. Measuring and placing add up the same advances and kerning, so a line's
 * stored width matches the run of its glyphs.
 */
#include "platform/render/text_layout.h"

#include <cmath>

#include "platform/render/font.h"

namespace platform {
namespace {

using engine::TextAnchor;

// Shown in place of a codepoint the font has no glyph for.
constexpr char32_t kMissingGlyph = U'?';

struct Line {
  std::u32string text;
  float width = 0;
};

// Kerning is added only between neighbours, so the last character adds just its advance and an
// empty string measures 0.
float Measure(const Font& font, const std::u32string& s, float px) {
  float w = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    w += font.Advance(s[i], px);
    if (i + 1 < s.size()) w += font.Kerning(s[i], s[i + 1], px);
  }
  return w;
}

std::vector<Line> BreakLines(const Font& font, const std::u32string& text, float px, float max_width) {
  std::vector<Line> lines;
  std::size_t start = 0;
  // The bound is inclusive so that empty text still yields one empty line and a trailing '\n' adds
  // another; LayoutText subtracts 1 from the line count and needs at least one.
  while (start <= text.size()) {
    std::size_t end = text.find(U'\n', start);
    if (end == std::u32string::npos) end = text.size();
    const std::u32string paragraph = text.substr(start, end - start);
    Line line;
    std::size_t pos = 0;
    while (pos <= paragraph.size()) {
      std::size_t space = paragraph.find(U' ', pos);
      if (space == std::u32string::npos) space = paragraph.size();
      const std::u32string word = paragraph.substr(pos, space - pos);
      const std::u32string joined = line.text.empty() ? word : line.text + U' ' + word;
      const float width = Measure(font, joined, px);
      // Half a pixel of slack absorbs rounding when the rectangle is exactly as wide as its text.
      // An empty line accepts a word of any width, so an overlong one is not preceded by a blank
      // line.
      if (!line.text.empty() && width > max_width + 0.5f) {
        lines.push_back(line);
        line = Line{word, Measure(font, word, px)};
      } else {
        line = Line{joined, width};
      }
      pos = space + 1;
    }
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Relies on TextAnchor counting row by row: value 5 gives column 2, row 1, the middle right.
int Column(TextAnchor a) { return static_cast<int>(a) % 3; }  // 0 left, 1 centre, 2 right
int Row(TextAnchor a) { return static_cast<int>(a) / 3; }     // 0 upper, 1 middle, 2 lower

}  // namespace

TextBlock LayoutText(const Font& font, const std::u32string& raw, float px, const engine::UiRect& rect,
                     TextAnchor alignment) {
  TextBlock block;
  if (px <= 0) return block;
  std::u32string text = raw;
  // Done before wrapping, so widths are measured on the characters that will be drawn.
  for (char32_t& c : text)
    if (c != U'\n' && c != U' ' && (!IsBakedCodepoint(c) || !font.HasGlyph(c))) c = kMissingGlyph;
  const std::vector<Line> lines = BreakLines(font, text, px, rect.width());
  const float ascent = font.Ascent(px);
  const float descent = font.Descent(px);
  block.lineHeight = font.LineHeight(px);
  // With three lines, line height 20, ascent 15 and descent -5, total is 2 * 20 + 20 = 60; a
  // middle anchor then puts top 30 above the centre.
  const float total = static_cast<float>(lines.size() - 1) * block.lineHeight + (ascent - descent);
  float top = rect.max.y;
  if (Row(alignment) == 1) top = rect.center().y + total * 0.5f;
  if (Row(alignment) == 2) top = rect.min.y + total;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Line& line = lines[i];
    block.lineWidths.push_back(line.width);
    float x = rect.min.x;
    if (Column(alignment) == 1) x = rect.center().x - line.width * 0.5f;
    if (Column(alignment) == 2) x = rect.max.x - line.width;
    x = std::round(x);
    const float baseline = std::round(top - ascent - static_cast<float>(i) * block.lineHeight);
    for (std::size_t k = 0; k < line.text.size(); ++k) {
      const char32_t c = line.text[k];
      if (c != U' ') block.glyphs.push_back(PlacedGlyph{c, {x, baseline}});
      x += font.Advance(c, px);
      if (k + 1 < line.text.size()) x += font.Kerning(c, line.text[k + 1], px);
    }
  }
  return block;
}

}  // namespace platform
