// Font files that are cut short, garbage or no file at all: a clear error
// naming the file, and nothing read past the bytes that are there.
#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/render/font_cache.h"
#include "platform/render/gl_program.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

std::string Shipped() { return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"; }  // the renderer's default

// A file that cannot be opened gives an empty string, which the size check at the start of the
// test turns into a failure.
std::string Bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Write(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each case puts its file in a fresh folder, then loads it directly and through the cache. The
// error must start with the font's path and contain the words in `says`.
TEST(FontTest, ADamagedFontFileIsAClearErrorNamingTheFile) {
  const std::string font = Bytes(Shipped());
  ASSERT_GT(font.size(), 100000u) << Shipped();
  std::string farTable = font;
  // The file header takes 12 bytes, and a table record keeps its big-endian offset at byte 8. 0x7f
  // in the top byte makes the offset at least 0x7f000000, over two billion.
  farTable[12 + 8] = '\x7f';  // the first table record's offset, far beyond the end
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> make;
    const char* says;
  };
  // 11 bytes is one short of the header, while 100 bytes hold it and only five whole 16-byte
  // records. In the garbage the table count reads 0x3333 = 13107, so the directory would need 12 +
  // 13107 * 16 = 209724 bytes of a 5000-byte file. A FIFO has to be refused by its type, as a
  // plain open for reading would wait for a writer.
  const std::vector<Case> cases = {
      {"missing", [](const fs::path&) {}, "cannot open"},
      {"empty", [](const fs::path& p) { Write(p, ""); }, "too short for a font"},
      {"its first 11 bytes", [&](const fs::path& p) { Write(p, font.substr(0, 11)); }, "too short for a font"},
      {"its first 100 bytes", [&](const fs::path& p) { Write(p, font.substr(0, 100)); },
       "runs past the end of the file"},
      {"its first 4 KiB", [&](const fs::path& p) { Write(p, font.substr(0, 4096)); }, "runs past the end of the file"},
      {"cut in half", [&](const fs::path& p) { Write(p, font.substr(0, font.size() / 2)); },
       "runs past the end of the file"},
      {"a table beyond the end", [&](const fs::path& p) { Write(p, farTable); }, "runs past the end of the file"},
      {"garbage", [](const fs::path& p) { Write(p, std::string(5000, '\x33')); }, "table directory runs past"},
      {"a FIFO", [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is a FIFO"},
      {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    // Named after the font the cache is asked for below, so that the cache meets the damaged file.
    const fs::path path = dir.path() / "DejaVuSans.ttf";
    c.make(path);
    try {
      platform::Font::Load(path.string());
      ADD_FAILURE() << "loaded";
    } catch (const platform::RenderError& e) {
      const std::string what = e.what();
      // rfind with position 0 can match only at the start, so this is a prefix test.
      EXPECT_EQ(what.rfind("font " + path.string() + ": ", 0), 0u) << what;
      EXPECT_NE(what.find(c.says), std::string::npos) << what;
    }
    // Through the cache too, twice: a failed load leaves nothing behind to crash the next frame.
    platform::FontCache cache(dir.str());
    EXPECT_THROW(cache.Get("DejaVuSans"), platform::RenderError);
    EXPECT_THROW(cache.Get("DejaVuSans"), platform::RenderError);
  }
  // A sound file must still load, or a loader that refuses everything would pass the cases above.
  const auto good = platform::Font::Load(Shipped());
  EXPECT_TRUE(good->HasGlyph(U'A'));
  EXPECT_GT(good->Advance(U'A', 32), 0);
}

// The table of `tag` in a font's bytes: offset and length.
std::pair<std::size_t, std::size_t> Table(const std::string& font, const char* tag) {
  auto u16 = [&](std::size_t at) {
    return (std::size_t{static_cast<unsigned char>(font[at])} << 8) | static_cast<unsigned char>(font[at + 1]);
  };
  auto u32 = [&](std::size_t at) { return (u16(at) << 16) | u16(at + 2); };
  for (std::size_t i = 0; i < u16(4); ++i)
    if (font.compare(12 + i * 16, 4, tag) == 0) return {u32(12 + i * 16 + 8), u32(12 + i * 16 + 12)};
  return {0, 0};
}

// A damaged body behind a whole header: the font is refused with the reason,
// or it loads and draws every glyph it has without a read outside its bytes.
TEST(FontTest, ADamagedGlyphBodyIsRefusedOrDrawnWithoutAReadOutsideTheFile) {
  const std::string font = Bytes(Shipped());
  testsupport::TempDir dir;
  const fs::path path = dir.path() / "DejaVuSans.ttf";
  {
    const auto [offset, length] = Table(font, "glyf");
    ASSERT_GT(length, 0u);
    std::string body = font;
    std::fill(body.begin() + static_cast<std::ptrdiff_t>(offset),
              body.begin() + static_cast<std::ptrdiff_t>(offset + length), '\xff');
    Write(path, body);
    try {
      const auto loaded = platform::Font::Load(path.string());
      const platform::GlyphAtlas atlas(*loaded, 20);  // where the first text crashed the window
      ADD_FAILURE() << "a glyf table of 0xff loaded";
    } catch (const platform::RenderError& e) {
      EXPECT_NE(std::string(e.what()).find("its glyph data is damaged"), std::string::npos) << e.what();
    }
  }
  // Runs of 0xff and of zeros at seeded places in each table a glyph or a
  // character is read from.
  std::uint32_t seed = 2027;
  auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  int refused = 0, drawn = 0;
  for (const char* tag : {"glyf", "loca", "hmtx", "cmap", "GPOS", "kern", "hhea", "maxp"}) {
    const auto [offset, length] = Table(font, tag);
    ASSERT_GT(length, 0u) << tag;
    for (int k = 0; k < 12; ++k) {
      SCOPED_TRACE(std::string(tag) + " damage " + std::to_string(k));
      std::string body = font;
      const std::size_t at = offset + next() % length;
      const std::size_t run = std::min<std::size_t>(1 + next() % 64, offset + length - at);
      std::fill(body.begin() + static_cast<std::ptrdiff_t>(at), body.begin() + static_cast<std::ptrdiff_t>(at + run),
                k % 2 ? '\0' : '\xff');
      Write(path, body);
      try {
        const auto loaded = platform::Font::Load(path.string());
        for (float px : {14.0f, 56.0f}) {
          const platform::GlyphAtlas atlas(*loaded, px);
          EXPECT_GT(atlas.width(), 0);
        }
        for (char32_t c : U"AVaw.,\u00e9\u20ac\ufffd") {
          loaded->Advance(c, 20);
          loaded->Kerning(c, U'A', 20);
        }
        ++drawn;
      } catch (const platform::RenderError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("font " + path.string() + ": ", 0), 0u) << e.what();
        ++refused;
      }
    }
  }
  std::printf("[ fonts   ] damaged bodies: %d refused, %d drawn\n", refused, drawn);
}

}  // namespace
