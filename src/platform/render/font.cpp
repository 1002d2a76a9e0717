/*
 * Reads a TrueType file, checks its table layout, and keeps the bytes beside the stb_truetype
 * state that points into them. Metrics are scaled from font units on each call, while GlyphAtlas
 * bakes a fixed set of codepoints into one square bitmap with normalised texture coordinates.
 * DecodeUtf8 turns text into the codepoints these lookups take.
 */
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include "platform/render/font.h"

#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/file_read.h"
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
// Both the GlyphAtlas constructor and IsBakedCodepoint read this table, so a range added here
// changes both together. Both ends are inclusive.
constexpr CodepointRange kBakedRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2027},
    {0x20AC, 0x20AC}, {0x2190, 0x2193}, {0x2713, 0x2715}, {0xFFFD, 0xFFFD},
};

// DejaVu Sans is 740 KiB; the largest CJK fonts are about 20 MiB.
constexpr std::size_t kMaxFontBytes = 32u << 20;

// TrueType numbers are big-endian, so they are assembled byte by byte whatever the host's order.
// There is no bounds check: the caller must have shown that at + 3 lies inside the data.
std::uint32_t U32(const std::vector<unsigned char>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}
std::uint16_t U16(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

}  // namespace

// stb_truetype trusts the file: every offset it reads from the table
// directory is used unchecked. So the directory, the tables stb_truetype
// reads at start and the character maps are checked against the file's size.
// This catches a truncated or cut-short file; a font made to mislead past
// these checks is out of scope (fonts ship with the game).
std::string Font::TablesProblem(const std::vector<unsigned char>& d) {
  const std::size_t size = d.size();
  if (size < 12) return "it is " + std::to_string(size) + " bytes, too short for a font";
  std::size_t font = 0;
  if (U32(d, 0) == 0x74746366) {  // "ttcf": a collection; its first font is used
    if (size < 16) return "its collection header is cut short";
    font = U32(d, 12);
    // The size is at least 16 here, so size - 12 cannot wrap. Passing this test leaves 12 readable
    // bytes at font, which the table count below relies on.
    if (font > size - 12) return "its collection points past the end of the file";
  }
  const std::size_t tables = U16(d, font + 4);
  // The directory is a 12-byte header and 16 bytes per table: a plain font with 10 tables needs at
  // least 12 + 160 = 172 bytes.
  if (font + 12 + tables * 16 > size) return "its table directory runs past the end of the file";
  struct Needed {
    const char* tag;
    std::size_t minLength;
    std::size_t offset = 0, length = 0;
    bool found = false;
  } needed[] = {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"loca", 2}, {"glyf", 0}, {"maxp", 6}};
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = font + 12 + i * 16;
    const std::size_t offset = U32(d, rec + 8), length = U32(d, rec + 12);
    // Comparing length with size - offset avoids adding two 32-bit values from the file, a sum
    // that could wrap where size_t is 32 bits. The first half of the test keeps the subtraction
    // from wrapping.
    if (offset > size || length > size - offset)
      return "table " + std::string(reinterpret_cast<const char*>(&d[rec]), 4) + " runs past the end of the file (" +
             std::to_string(offset + length) + " > " + std::to_string(size) + " bytes)";
    for (Needed& n : needed)
      if (std::memcmp(&d[rec], n.tag, 4) == 0) n = {n.tag, n.minLength, offset, length, true};
  }
  // The minimum lengths are checked after the whole directory is read, since tables may come in
  // any order. A table missing from the directory is reported before its length is looked at.
  for (const Needed& n : needed) {
    if (!n.found) return std::string("it has no ") + n.tag + " table";
    if (n.length < n.minLength) return std::string("its ") + n.tag + " table is cut short";
  }
  // Relies on cmap staying the first entry of needed.
  const Needed& cmap = needed[0];
  const std::size_t maps = U16(d, cmap.offset + 2);
  // A 4-byte header is followed by 8 bytes per map: 3 maps need 28 bytes. This must hold before
  // the loop reads the records.
  if (4 + maps * 8 > cmap.length) return "its cmap table is cut short";
  for (std::size_t i = 0; i < maps; ++i) {
    // Subtable offsets count from the start of cmap, not of the file, so they are compared with
    // the length of that table.
    const std::size_t sub = U32(d, cmap.offset + 4 + i * 8 + 4);
    if (sub + 8 > cmap.length) return "a character map runs past its cmap table";
  }
  return {};
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
  std::string bytes;
  try {
    bytes = engine::ReadRegularFile(path, kMaxFontBytes);
  } catch (const engine::FileReadError& e) {
    throw RenderError("font " + path + ": " + e.what());
  }
  std::shared_ptr<Font> font(new Font());
  font->path_ = path;
  font->impl_ = std::make_unique<Impl>();
  // InitFont stores a pointer to these bytes in info, so data must be filled first and must not be
  // resized or replaced while the face is alive.
  font->impl_->data.assign(bytes.begin(), bytes.end());
  Impl& f = *font->impl_;
  if (const std::string problem = TablesProblem(f.data); !problem.empty())
    throw RenderError("font " + path + ": not a usable TrueType font: " + problem);
  // Index 0 picks the first font of a collection, the same one TablesProblem followed.
  const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset))
    throw RenderError("font " + path + ": not a TrueType font");
  stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.line_gap);
  return font;
}

// Defined here, where Impl is a complete type, because unique_ptr needs that to delete it.
Font::~Font() = default;

// The scale maps ascent minus descent to px. With an ascent of 1900, a descent of -500 and px = 24
// it is 24 / 2400 = 0.01, so an advance of 1200 units gives 12 pixels.
float Font::Advance(char32_t cp, float px) const {
  int advance = 0, bearing = 0;
  stbtt_GetCodepointHMetrics(&impl_->info, static_cast<int>(cp), &advance, &bearing);
  return static_cast<float>(advance) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::Kerning(char32_t left, char32_t right, float px) const {
  return static_cast<float>(
             stbtt_GetCodepointKernAdvance(&impl_->info, static_cast<int>(left), static_cast<int>(right))) *
         stbtt_ScaleForPixelHeight(&impl_->info, px);
}

float Font::Ascent(float px) const {
  return static_cast<float>(impl_->ascent) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
float Font::Descent(float px) const {
  return static_cast<float>(impl_->descent) * stbtt_ScaleForPixelHeight(&impl_->info, px);
}
// Descent is negative, so subtracting it adds its depth. With ascent 1900, descent -500 and gap
// 100 at px = 24, the result is 2500 * 0.01 = 25.
float Font::LineHeight(float px) const {
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->line_gap) *
         stbtt_ScaleForPixelHeight(&impl_->info, px);
}
// Glyph index 0 is the font's missing-glyph box, so it means the codepoint has no glyph of its
// own.
bool Font::HasGlyph(char32_t cp) const { return stbtt_FindGlyphIndex(&impl_->info, static_cast<int>(cp)) != 0; }

// Tries square bitmaps of 256, 512, 1024, 2048 and 4096 until all the glyphs fit, packing from
// scratch each time. Codepoints the face lacks are left out, except the space, which is requested
// regardless.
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
    // The one texel of padding keeps linear filtering from picking up a neighbouring glyph. A
    // stride of 0 means tightly packed rows.
    if (!stbtt_PackBegin(&pack, bitmap_.data(), size, size, 0, 1, nullptr))
      throw RenderError("font " + font.path() + ": cannot start packing");
    // Has to come after PackBegin, which resets oversampling to 1, and before the ranges are
    // packed.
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
    // packed runs parallel to codepoints, so index i names the same glyph in both. The offsets are
    // already in pixels at the baked height; only the box corners depend on the final bitmap size.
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

// Tells only that the codepoint is in the table. Find can still return nullptr for it when the
// face has no such glyph.
bool IsBakedCodepoint(char32_t cp) {
  for (const CodepointRange& r : kBakedRanges)
    if (cp >= r.first && cp <= r.last) return true;
  return false;
}

const AtlasGlyph* GlyphAtlas::Find(char32_t cp) const {
  auto it = glyphs_.find(cp);
  return it == glyphs_.end() ? nullptr : &it->second;
}

// Reads a lead byte, then its continuation bytes, six bits each. E2 82 AC gives 2, then 0x82, then
// 0x20AC, the euro sign. A bad sequence yields one U+FFFD and skips a single byte, so decoding
// picks up again at the next valid lead byte.
std::u32string DecodeUtf8(const std::string& text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    const unsigned char c = s[i];
    // Gives the number of continuation bytes, or -1 for a byte that cannot start a sequence, such
    // as a stray continuation byte.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // Keeps the payload bits of the lead byte: the mask is 0x1F, 0x0F or 0x07 for one, two or
    // three extra bytes.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= n || (s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
    }
    // The smallest value that needs each length. It rejects overlong forms: C0 AF decodes to 0x2F,
    // below 0x80, and becomes two U+FFFD, one for each byte.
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
