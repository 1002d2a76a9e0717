#pragma once
// A TrueType face (stb_truetype) and its glyph atlases. No GL here: an atlas
// is a coverage bitmap the renderer uploads; its glyph table gives each
// glyph's box relative to the pen (y down, as in the bitmap) and its place in
// the bitmap.
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class Font {
 public:
  // Throws RenderError naming the file when it cannot be read or is no font.
  // Only a regular file below a size cap is read, and its tables are checked
  // against its size before stb_truetype sees it.
  static std::shared_ptr<Font> Load(const std::string& path);
  // Why the bytes cannot be handed to stb_truetype; empty when they can.
  static std::string TablesProblem(const std::vector<unsigned char>& bytes);
  ~Font();

  const std::string& path() const { return path_; }
  // Metrics at a pixel height (the em box is `px` pixels high).
  float Advance(char32_t codepoint, float px) const;
  float Kerning(char32_t left, char32_t right, float px) const;
  float Ascent(float px) const;
  float Descent(float px) const;  // negative: below the baseline
  float LineHeight(float px) const;
  bool HasGlyph(char32_t codepoint) const;

  struct Impl;
  const Impl& impl() const { return *impl_; }

 private:
  Font() = default;
  std::string path_;
  std::unique_ptr<Impl> impl_;
};

struct AtlasGlyph {
  float xoff = 0, yoff = 0, xoff2 = 0, yoff2 = 0;  // at the atlas's pixel height
  float s0 = 0, t0 = 0, s1 = 0, t1 = 0;            // bitmap coordinates, 0..1
};

class GlyphAtlas {
 public:
  // Bakes the codepoints games usually show (ASCII, Latin-1 and Latin
  // Extended-A, common punctuation, the euro, arrows, tick and cross).
  GlyphAtlas(const Font& font, float pixel_height);

  float pixelHeight() const { return pixel_height_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<unsigned char>& bitmap() const { return bitmap_; }
  // nullptr for a codepoint that is not baked.
  const AtlasGlyph* Find(char32_t codepoint) const;

 private:
  float pixel_height_;
  int width_ = 0, height_ = 0;
  std::vector<unsigned char> bitmap_;
  std::unordered_map<char32_t, AtlasGlyph> glyphs_;
};

// Whether atlases bake this codepoint (text shows '?' for the others).
bool IsBakedCodepoint(char32_t codepoint);

// UTF-8 to codepoints; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(const std::string& text);

}  // namespace platform
