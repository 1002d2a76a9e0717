/*
 * Turns the bytes of a TrueType file into checked font data, scaled metrics and glyph bitmaps, and
 * text into codepoints. Load reads the file, runs TablesProblem on the raw bytes, lets
 * stb_truetype parse them, runs GlyphDataProblem with what was parsed, then grows the buffer and
 * parses again. That order matters, because each check relies on the ones before it and reads its
 * offsets without further bounds tests. The metric methods and the GlyphAtlas constructor then
 * work from the Impl that Load filled. The atlas and IsBakedCodepoint share one table of ranges,
 * so a new range is added in that one place.
 */
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_RECT_PACK_IMPLEMENTATION
#include "platform/render/font.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "engine/file_read.h"
#include "platform/render/gl_program.h"
#include "stb_rect_pack.h"
#include "stb_truetype.h"

namespace platform {

// `info` points into `data`, so `data` must not be resized or replaced without setting `info` up
// again. The three metrics are in the font's own units, and `descent` is normally negative.
struct Font::Impl {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, line_gap = 0;
};

namespace {

struct CodepointRange {
  char32_t first, last;
};
// Both ends of a range are included, so a single character is written with the same value twice.
constexpr CodepointRange kBakedRanges[] = {
    {0x20, 0x7E},     {0xA0, 0xFF},     {0x100, 0x17F},   {0x2010, 0x2027},
    {0x20AC, 0x20AC}, {0x2190, 0x2193}, {0x2713, 0x2715}, {0xFFFD, 0xFFFD},
};

// DejaVu Sans is 740 KiB; the largest CJK fonts are about 20 MiB.
constexpr std::size_t kMaxFontBytes = 32u << 20;

// TrueType numbers are stored high byte first. Neither reader checks bounds, so the caller must
// have shown that the bytes lie inside `d`.
std::uint32_t U32(const std::vector<unsigned char>& d, std::size_t at) {
  return (std::uint32_t{d[at]} << 24) | (std::uint32_t{d[at + 1]} << 16) | (std::uint32_t{d[at + 2]} << 8) | d[at + 3];
}
std::uint16_t U16(const std::vector<unsigned char>& d, std::size_t at) {
  return static_cast<std::uint16_t>((d[at] << 8) | d[at + 1]);
}

// stb_truetype follows the offsets inside a table unchecked too. Those of 16
// bits reach at most about 1.5 MiB past where they start, so the font's bytes
// are followed by this much zeroed memory; what 32-bit counts and offsets
// reach (the glyph locations, a format-12 character map, class-pair kerning)
// is checked at load by GlyphDataProblem.
constexpr std::size_t kGuardBytes = 2u << 20;

struct TableRange {
  std::size_t offset = 0, length = 0;
  bool found = false;
};

// Walks the 16-byte records that follow the 12-byte directory header at `font`. The directory must
// have passed TablesProblem. The offset returned counts from the start of the file, not from
// `font`; a missing table gives zero offset and length.
TableRange FindTable(const std::vector<unsigned char>& d, std::size_t font, const char* tag) {
  const std::size_t tables = U16(d, font + 4);
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = font + 12 + i * 16;
    if (std::memcmp(&d[rec], tag, 4) == 0) return {U32(d, rec + 8), U32(d, rec + 12), true};
  }
  return {};
}

// A simple glyph (`contours` > 0) at `at`, `length` bytes: its contour ends,
// instructions, flags and coordinates all inside it.
std::string SimpleGlyphProblem(const std::vector<unsigned char>& d, std::size_t at, std::size_t length, int contours) {
  // `p` counts from the glyph's start. The first 10 bytes are the contour count and the bounding
  // box, which the caller has already found to be present.
  std::size_t p = 10;
  // The last 2 bytes are the instruction count read further down. With 2 contours the glyph needs
  // at least 10 + 4 + 2 = 16 bytes.
  if (p + 2 * static_cast<std::size_t>(contours) + 2 > length) return "its contour ends run past the glyph";
  std::vector<int> ends(static_cast<std::size_t>(contours));
  for (int c = 0; c < contours; ++c) {
    ends[static_cast<std::size_t>(c)] = U16(d, at + p + 2 * static_cast<std::size_t>(c));
    if (c > 0 && ends[static_cast<std::size_t>(c)] <= ends[static_cast<std::size_t>(c) - 1])
      return "its contour ends are out of order";
  }
  // A contour end is the index of its last point. The ends were just shown to rise, so the last
  // one is the largest and gives the number of points.
  const std::size_t points = static_cast<std::size_t>(ends.back()) + 1;
  p += 2 * static_cast<std::size_t>(contours);
  p += 2 + U16(d, at + p);
  if (p > length) return "its instructions run past the glyph";
  std::vector<unsigned char> flags(points);
  for (std::size_t i = 0; i < points;) {
    if (p >= length) return "its point flags run past the glyph";
    const unsigned char f = d[at + p++];
    std::size_t repeat = 1;
    // Bit 8 says the next byte holds how many more points share this flag. A repeat of 3 fills
    // four entries, and a run longer than the points left is cut off by the loop below.
    if (f & 8) {
      if (p >= length) return "its point flags run past the glyph";
      repeat += d[at + p++];
    }
    for (std::size_t r = 0; r < repeat && i < points; ++r) flags[i++] = f;
  }
  std::size_t coordinates = 0;
  // Bits 2 and 4 mark a one-byte x or y. Without them, bits 16 and 32 mean the coordinate repeats
  // the previous one and takes no bytes; otherwise it takes two. Flag 0x12 therefore costs 1 + 2 =
  // 3 bytes, and 0x31 costs none.
  for (const unsigned char f : flags)
    coordinates += ((f & 2) ? 1 : (f & 16) ? 0 : 2) + ((f & 4) ? 1 : (f & 32) ? 0 : 2);
  if (p + coordinates > length) return "its points run past the glyph";
  // stb_truetype looks one point ahead of a contour that starts off the curve.
  const std::size_t lastStart = contours > 1 ? static_cast<std::size_t>(ends[ends.size() - 2]) + 1 : 0;
  if (lastStart == points - 1 && !(flags.back() & 1)) return "its last contour is one point off the curve";
  return {};
}

// A composite glyph's parts; empty when they are whole, each placed by offset
// and naming a glyph of the font.
std::string CompositeProblem(const std::vector<unsigned char>& d, std::size_t at, std::size_t length,
                             std::size_t glyphs, std::vector<std::uint16_t>& parts) {
  std::size_t p = 10;
  for (;;) {
    if (p + 4 > length) return "a part runs past the glyph";
    const std::uint16_t flags = U16(d, at + p);
    const std::uint16_t glyph = U16(d, at + p + 2);
    p += 4;
    if (!(flags & 2)) return "a part is placed by point numbers, which this renderer does not read";
    if (glyph >= glyphs) return "a part names glyph " + std::to_string(glyph) + ", beyond the font's glyphs";
    // Bit 1 makes the two placement offsets 16 bits each instead of 8. The next line adds the
    // optional transform: one scale, separate x and y scales, or a 2x2 matrix. A part with flags
    // 0x23 takes 4 + 4 = 8 bytes, and its bit 32 says another part follows.
    p += (flags & 1) ? 4 : 2;
    p += (flags & 8) ? 2 : (flags & 64) ? 4 : (flags & 128) ? 8 : 0;
    if (p > length) return "a part runs past the glyph";
    parts.push_back(glyph);
    if (!(flags & 32)) return {};
  }
}

// Whether composite glyph `g` and its parts end within 32 levels without
// naming themselves (stb_truetype draws the parts by recursion).
bool PartsEnd(std::size_t g, const std::vector<std::vector<std::uint16_t>>& parts, std::vector<char>& state,
              int depth) {
  // State 0 is not visited, 1 is on the path being followed, 2 is finished. Meeting a 1 means a
  // glyph contains itself. Finished glyphs return at once, so parts shared by many glyphs are
  // walked once. After a failure the states are left as they are, so the caller must stop there.
  if (state[g] == 2) return true;
  if (state[g] == 1 || depth > 32) return false;
  state[g] = 1;
  for (const std::uint16_t part : parts[g])
    if (!PartsEnd(part, parts, state, depth + 1)) return false;
  state[g] = 2;
  return true;
}

// What stb_truetype would read outside the file when drawing a glyph or
// looking up a character or a kerning pair; empty when nothing.
std::string GlyphDataProblem(const std::vector<unsigned char>& d, std::size_t font, const stbtt_fontinfo& info) {
  const std::size_t glyphs = static_cast<std::size_t>(std::max(info.numGlyphs, 0));
  const TableRange loca = FindTable(d, font, "loca"), glyf = FindTable(d, font, "glyf");
  const TableRange hhea = FindTable(d, font, "hhea"), hmtx = FindTable(d, font, "hmtx");
  const std::size_t longMetrics = U16(d, hhea.offset + 34);
  if (longMetrics == 0) return "its hhea table lists no glyph metrics";
  // Each long metric takes 4 bytes, and glyphs beyond those store only a 2-byte bearing. With 100
  // glyphs and 90 long metrics that is 360 + 20 = 380 bytes.
  if (hmtx.length < 4 * longMetrics + 2 * (glyphs > longMetrics ? glyphs - longMetrics : 0))
    return "its hmtx table is shorter than its glyphs need";
  if (info.indexToLocFormat < 2) {
    const std::size_t entry = info.indexToLocFormat == 0 ? 2 : 4;
    // A glyph ends where the next one starts, so the table holds one entry more than there are
    // glyphs. This is also what allows `location(g + 1)` for the last glyph.
    if (loca.length < (glyphs + 1) * entry) return "its loca table is shorter than its glyphs need";
    auto location = [&](std::size_t g) -> std::size_t {
      // Short entries store half the byte offset: a stored 150 means byte 300 of glyf. Long
      // entries store the offset itself.
      return entry == 2 ? std::size_t{U16(d, loca.offset + g * 2)} * 2 : U32(d, loca.offset + g * 4);
    };
    std::vector<std::vector<std::uint16_t>> parts(glyphs);
    for (std::size_t g = 0; g < glyphs; ++g) {
      const std::size_t start = location(g), end = location(g + 1);
      const std::string where = "glyph " + std::to_string(g) + ": ";
      if (start > end || end > glyf.length) return where + "it lies outside the glyf table";
      // Equal offsets mean a glyph without an outline, such as a space, so there is no header to
      // read.
      if (start == end) continue;
      if (end - start < 10) return where + "it is cut short";
      // The count is signed: a negative value marks a composite glyph. Zero contours needs neither
      // of the checks below.
      const auto contours = static_cast<std::int16_t>(U16(d, glyf.offset + start));
      std::string problem;
      if (contours > 0)
        problem = SimpleGlyphProblem(d, glyf.offset + start, end - start, contours);
      else if (contours < 0)
        problem = CompositeProblem(d, glyf.offset + start, end - start, glyphs, parts[g]);
      if (!problem.empty()) return where + problem;
    }
    // This waits until the parts of all glyphs are collected, since a composite may name a glyph
    // that comes later in the font.
    std::vector<char> state(glyphs, 0);
    for (std::size_t g = 0; g < glyphs; ++g)
      if (!parts[g].empty() && !PartsEnd(g, parts, state, 0))
        return "glyph " + std::to_string(g) + ": its parts name themselves or nest too deep";
  }
  // A character map of 32-bit groups.
  if (info.index_map > 0) {
    // `index_map` already counts from the start of the file, so it is compared with the end of
    // cmap and not with its length.
    const std::size_t map = static_cast<std::size_t>(info.index_map);
    const TableRange cmap = FindTable(d, font, "cmap");
    const std::uint16_t format = U16(d, map);
    if (format == 12 || format == 13) {
      if (map + 16 > cmap.offset + cmap.length) return "its character map is cut short";
      const std::size_t groups = U32(d, map + 12);
      // Groups are 12 bytes each and follow a 16-byte header. Dividing the room left, instead of
      // multiplying the count, keeps a huge count from wrapping where size_t has 32 bits. The
      // check two lines up keeps the subtraction from going below zero.
      if (groups > (cmap.offset + cmap.length - map - 16) / 12) return "its character map's groups run past it";
    }
  }
  // Class-pair kerning: a record found by two classes' product.
  if (info.gpos > 0) {
    const TableRange gpos = FindTable(d, font, "GPOS");
    // GPOS positions here count from the start of that table. `gpos.offset` is added only when
    // bytes are read.
    auto inside = [&](std::size_t at, std::size_t bytes) { return at + bytes <= gpos.length; };
    if (!inside(0, 10)) return "its GPOS table is cut short";
    const std::size_t list = U16(d, gpos.offset + 8);
    if (!inside(list, 2)) return "its GPOS lookup list lies outside it";
    const std::size_t lookups = U16(d, gpos.offset + list);
    if (!inside(list, 2 + 2 * lookups)) return "its GPOS lookup list runs past it";
    for (std::size_t i = 0; i < lookups; ++i) {
      const std::size_t lookup = list + U16(d, gpos.offset + list + 2 + 2 * i);
      if (!inside(lookup, 6)) return "a GPOS lookup lies outside it";
      // Only lookups of type 2, pair adjustment, hold kerning. Inside them, format 2 is the one
      // indexed by two classes.
      if (U16(d, gpos.offset + lookup) != 2) continue;
      const std::size_t subtables = U16(d, gpos.offset + lookup + 4);
      if (!inside(lookup, 6 + 2 * subtables)) return "a GPOS lookup runs past it";
      for (std::size_t k = 0; k < subtables; ++k) {
        const std::size_t table = lookup + U16(d, gpos.offset + lookup + 6 + 2 * k);
        if (!inside(table, 16)) return "a GPOS kerning table lies outside it";
        if (U16(d, gpos.offset + table) != 2) continue;
        const std::size_t classes1 = U16(d, gpos.offset + table + 12), classes2 = U16(d, gpos.offset + table + 14);
        // This assumes one 2-byte value per pair of classes after the 16-byte header. With 20 and
        // 30 classes the table needs 16 + 1200 = 1216 bytes.
        if (!inside(table, 16 + 2 * classes1 * classes2)) return "a GPOS class kerning table runs past it";
      }
    }
  }
  return {};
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
    // Leaves room for the 12-byte directory header, so the table count can be read next. `size` is
    // at least 16 here, so the subtraction cannot wrap.
    if (font > size - 12) return "its collection points past the end of the file";
  }
  const std::size_t tables = U16(d, font + 4);
  if (font + 12 + tables * 16 > size) return "its table directory runs past the end of the file";
  // The minimum lengths cover fields read at fixed places, such as the metric count at byte 34 of
  // hhea. An empty glyf table is accepted, because a font may have no outlines. `cmap` must stay
  // first in the list: it is picked out by index below.
  struct Needed {
    const char* tag;
    std::size_t minLength;
    std::size_t offset = 0, length = 0;
    bool found = false;
  } needed[] = {{"cmap", 4}, {"head", 54}, {"hhea", 36}, {"hmtx", 4}, {"loca", 2}, {"glyf", 0}, {"maxp", 6}};
  for (std::size_t i = 0; i < tables; ++i) {
    const std::size_t rec = font + 12 + i * 16;
    const std::size_t offset = U32(d, rec + 8), length = U32(d, rec + 12);
    // Compared in two steps so that a large offset and length are never added before the test. It
    // applies to each table in the directory, including those not in `needed`.
    if (offset > size || length > size - offset)
      return "table " + std::string(reinterpret_cast<const char*>(&d[rec]), 4) + " runs past the end of the file (" +
             std::to_string(offset + length) + " > " + std::to_string(size) + " bytes)";
    for (Needed& n : needed)
      if (std::memcmp(&d[rec], n.tag, 4) == 0) n = {n.tag, n.minLength, offset, length, true};
  }
  for (const Needed& n : needed) {
    if (!n.found) return std::string("it has no ") + n.tag + " table";
    if (n.length < n.minLength) return std::string("its ") + n.tag + " table is cut short";
  }
  const Needed& cmap = needed[0];
  const std::size_t maps = U16(d, cmap.offset + 2);
  if (4 + maps * 8 > cmap.length) return "its cmap table is cut short";
  for (std::size_t i = 0; i < maps; ++i) {
    const std::size_t sub = U32(d, cmap.offset + 4 + i * 8 + 4);
    // Subtable offsets count from the start of cmap. Only the first 8 bytes are required here; a
    // 32-bit group map gets its length check in GlyphDataProblem.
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
  // The constructor is private, which rules out std::make_shared.
  std::shared_ptr<Font> font(new Font());
  font->path_ = path;
  font->impl_ = std::make_unique<Impl>();
  font->impl_->data.assign(bytes.begin(), bytes.end());
  Impl& f = *font->impl_;
  if (const std::string problem = TablesProblem(f.data); !problem.empty())
    throw RenderError("font " + path + ": not a usable TrueType font: " + problem);
  // Index 0 selects the same first font of a collection that TablesProblem examined. For a plain
  // font file the offset is 0.
  const int offset = stbtt_GetFontOffsetForIndex(f.data.data(), 0);
  if (offset < 0 || !stbtt_InitFont(&f.info, f.data.data(), offset))
    throw RenderError("font " + path + ": not a TrueType font");
  if (const std::string problem = GlyphDataProblem(f.data, static_cast<std::size_t>(offset), f.info); !problem.empty())
    throw RenderError("font " + path + ": its glyph data is damaged: " + problem);
  // The guard after the bytes (see kGuardBytes); stb_truetype keeps a pointer
  // to the data, so it is set up again on the grown buffer.
  f.data.resize(f.data.size() + kGuardBytes, 0);
  if (!stbtt_InitFont(&f.info, f.data.data(), offset)) throw RenderError("font " + path + ": not a TrueType font");
  stbtt_GetFontVMetrics(&f.info, &f.ascent, &f.descent, &f.line_gap);
  return font;
}

// Defined here because destroying the unique_ptr needs the full Impl, which the header only
// declares.
Font::~Font() = default;

// The scale is `px` divided by ascent minus descent, so those two together span `px`. With ascent
// 1900, descent -500 and px 24 the scale is 0.01: Ascent gives 19, Descent -5, and an advance of
// 1200 units gives 12 pixels. The bearing is fetched only because the call returns both.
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
float Font::LineHeight(float px) const {
  return static_cast<float>(impl_->ascent - impl_->descent + impl_->line_gap) *
         stbtt_ScaleForPixelHeight(&impl_->info, px);
}
// Index 0 is the font's glyph for missing characters, so it counts as absent.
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
  // Tries squares of 256, 512, 1024, 2048 and 4096 until the glyphs fit. Each try clears the
  // bitmap and starts a fresh pack context, so nothing of a failed attempt remains.
  for (int size = 256;; size *= 2) {
    if (size > 4096) throw RenderError("font " + font.path() + ": glyphs do not fit a 4096 atlas");
    width_ = height_ = size;
    bitmap_.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
    stbtt_pack_context pack;
    // Stride 0 means rows without gaps. The 1 leaves an empty pixel between glyphs, so filtering
    // does not pick up a neighbour's edge.
    if (!stbtt_PackBegin(&pack, bitmap_.data(), size, size, 0, 1, nullptr))
      throw RenderError("font " + font.path() + ": cannot start packing");
    stbtt_PackSetOversampling(&pack, over, over);
    stbtt_pack_range range{};
    range.font_size = pixel_height;
    range.array_of_unicode_codepoints = codepoints.data();
    range.num_chars = static_cast<int>(codepoints.size());
    range.chardata_for_range = packed.data();
    const int ok = stbtt_PackFontRanges(&pack, font.impl().data.data(), 0, &range, 1);
    // Must run before the test of `ok`, so that the context's memory is freed on failed attempts
    // as well.
    stbtt_PackEnd(&pack);
    if (ok) break;
  }
  // `packed` is in the order of `codepoints`, so index i belongs to the same character in both.
  // With oversampling of 2 the box in the bitmap is about twice as large as the xoff to xoff2 box,
  // so a drawn size must come from the offsets. Bitmap positions become fractions: x0 = 64 in a
  // 512 atlas gives s0 = 0.125.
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

// The table is filled only in the constructor, so the pointer holds as long as the atlas lives.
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
    // The lead byte's top bits give the number of bytes that follow. A stray continuation byte, or
    // one of 0xF8 and above, gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    // The mask drops the length bits: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. For E2 82 AC
    // it leaves 2; the loop makes that 0x82 and then 0x20AC, the euro sign.
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<std::size_t>(k) >= n || (s[i + static_cast<std::size_t>(k)] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + static_cast<std::size_t>(k)] & 0x3F);
    }
    // The smallest value that needs each length. C0 80 decodes to 0, below 0x80, and is rejected
    // as overlong.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      // Only the lead byte is skipped, so the bytes after it are read again on their own. E2
      // followed by 'A' gives U+FFFD and then 'A', while a cut-off E2 82 gives two U+FFFD.
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

}  // namespace platform
