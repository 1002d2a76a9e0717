#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include "platform/render/font.h"

#include <fstream>
#include <iterator>

#include "platform/render/gl_program.h"
#include "stb_rect_pack.h"
#include "stb_truetype.h"

namespace platform {

struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;
};

namespace {

struct CodepointRange {
  char32_t first, last;
};
constexpr CodepointRange kBakedRanges[] = {
    {0x20, 0x7E}, {0xA0, 0xFF}, {0x100, 0x17F}, {0x2010, 0x2027}, {0x20AC, 0x20AC},
    {0x2190, 0x2193}, {0x2713, 0x2715}, {0xFFFD, 0xFFFD},
};

}  // namespace

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw RenderError("font " + path + ": cannot be opened");
  std::shared_ptr<Font> font(new Font());
  font->path_ = path;
  font->impl_ = std::make_unique<Impl>();
  font->impl_->data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  Impl& f = *font->impl_;
  const int offset = f.data.empty() ? -1 : stbtt_GetFontOffsetForIndex(f.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset))
    throw RenderError("font " + path + ": not a TrueType font");
  stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.line_gap);
  return font;
}

Font::~Font() = default;

float Font::Advance(char32_t cp, float px) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &bearing);
  return static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::Kerning(char32_t left, char32_t right, float px) const {
  return static_cast<float>(stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
         stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::Ascent(float px) const { return static_cast<float>(impl_->ascent) * stbtt_ScaleForPixelHeight(&impl_->info, px); }
float Font::Descent(float px) const { return static_cast<float>(impl_->descent) * stbtt_ScaleForPixelHeight(&impl_->info, px); }
float Font::LineHeight(float px) const {
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->line_gap) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

GlyphAtlas::GlyphAtlas(const Font& font, float pixel_height) : pixel_height_(pixel_height) {
  std::vector<int> codepoints;
  for (const CodepointRange& r : kBakedRanges)
    for (char32_t c = r.first; c <= r.last; ++c)
      if (font.HasGlyph(c) || c == 0x20) codepoints.push_back(static_cast<int>(c));
  std::vector<stbtt_packedchar> packed(codepoints.size());
  // Small sizes are oversampled so that they stay sharp when drawn a little
  // smaller than baked.
  const unsigned over = pixel_height <= 32 ? 2 : 1;
  for (int size = 256;; size *= 2) {
    if (size > 4096) throw RenderError("font " + font.path() + ": glyphs do not fit a 4096 atlas");
    width_ = height_ = size;
    bitmap_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, bitmap_.data(), size, size, 0, 1, nullptr))
      throw RenderError("font " + font.path() + ": cannot start packing");
    stbtt_PackSetOversampling(&pack, over, over);
    stbtt_pack_range range{};
    range.font_size = pixel_height;
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = packed.data();
    const int ok = stbtt_PackFontRanges(&pack, font.impl().data.data(), 0, &range, 1);
    stbtt_PackEnd(&pack);
    if (ok) break;
  }
  for (std::size_t i = 0; i < codepoints.size(); ++i) {
    const stbtt_packedchar& p = packed[i];
    AtlasGlyph g;
    g.xoff = p.xoff;
    g.yoff = p.yoff;
    g.xoff2 = p.xoff2;
    g.yoff2 = p.yoff2;
    g.s0 = static_cast<float>(p.x0) / static_cast<float>(width_);
    g.t0 = static_cast<float>(p.y0) / static_cast<float>(height_);
    g.s1 = static_cast<float>(p.x1) / static_cast<float>(width_);
    g.t1 = static_cast<float>(p.y1) / static_cast<float>(height_);
    glyphs_.emplace(static_cast<char32_t>(codepoints[i]), g);
  }
}

bool IsBakedCodepoint(char32_t cp) {
  for (const CodepointRange& r : kBakedRanges)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

const AtlasGlyph* GlyphAtlas::Find(char32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? nullptr : &it->second;
}

std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= n || (s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
    }
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace platform
