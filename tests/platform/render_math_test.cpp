// Camera maths, text layout and desktop URLs: the renderer's pure parts.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/desktop/desktop_url.h"
#include "platform/render/font.h"
#include "platform/render/text_layout.h"
#include "platform/render/view_math.h"

namespace {

using engine::TextAnchor;
using engine::UiRect;

TEST(ViewMathTest, WindingFollowsTheHandednessOfTheView) {
  const glm::mat4 projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
  const glm::mat4 right_handed = glm::lookAt(glm::vec3(3, 4, 5), glm::vec3(0), glm::vec3(0, 1, 0));
  EXPECT_TRUE(platform::WorldCcwStaysCcw(projection * right_handed));
  // A camera looking along +z with +x to the right mirrors the world.
  const glm::mat4 mirrored = glm::scale(glm::mat4(1), glm::vec3(1, 1, -1)) *
                             glm::lookAt(glm::vec3(0, 2, -10), glm::vec3(0, 2, 0), glm::vec3(0, 1, 0));
  // Scaling x by -1 has determinant -1, so a triangle that ran counter-clockwise in the world runs
  // clockwise on screen. The view is the one that passed above, so the mirror alone accounts for
  // the changed answer.
  EXPECT_FALSE(platform::WorldCcwStaysCcw(projection * glm::scale(glm::mat4(1), glm::vec3(-1, 1, 1)) * right_handed));
  EXPECT_FALSE(platform::WorldCcwStaysCcw(projection * mirrored));
  // Straight down, where a naive up vector degenerates.
  EXPECT_TRUE(
      platform::WorldCcwStaysCcw(projection * glm::lookAt(glm::vec3(0, 10, 0), glm::vec3(0), glm::vec3(0, 0, 1))));
}

TEST(ViewMathTest, FrustumKeepsBoxesInViewAndDropsThoseBehindOrBeside) {
  // The eye sits at the origin looking along -z. With 60 degrees and aspect 1 the side planes lie
  // at x = depth * tan(30), about 5.77 at depth 10. The straddling box starts at x = 5.5: outside
  // at its near face (5.20 at depth 9), inside at its far face (6.35 at depth 11), so it must be
  // kept.
  const glm::mat4 vp = glm::perspective(glm::radians(60.0f), 1.0f, 0.1f, 100.0f) *
                       glm::lookAt(glm::vec3(0), glm::vec3(0, 0, -1), glm::vec3(0, 1, 0));
  const platform::Frustum frustum(vp);
  struct Case {
    glm::vec3 lo, hi;
    bool in;
  } cases[] = {
      {{-1, -1, -11}, {1, 1, -9}, true},      // ahead
      {{-1, -1, 9}, {1, 1, 11}, false},       // behind
      {{40, -1, -11}, {42, 1, -9}, false},    // far to the side
      {{-1, -1, -200}, {1, 1, -150}, false},  // past the far plane
      {{-50, -50, -60}, {50, 50, 50}, true},  // around the eye
      {{5.5f, -1, -11}, {8, 1, -9}, true},    // straddling the right plane
  };
  // The low corner's x and z differ between all the cases, so printing them is enough to tell
  // which box failed.
  for (const Case& c : cases) EXPECT_EQ(frustum.Intersects(c.lo, c.hi), c.in) << c.lo.x << "," << c.lo.z;
}

class TextLayoutTest : public ::testing::Test {
 protected:
  // The font is loaded once for the whole suite, and the tests share it through the static
  // pointer.
  static void SetUpTestSuite() { font = platform::Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"); }
  static std::shared_ptr<platform::Font> font;
  platform::TextBlock Layout(const char* text, UiRect rect, TextAnchor anchor, float px = 20) {
    return platform::LayoutText(*font, platform::DecodeUtf8(text), px, rect, anchor);
  }
};
std::shared_ptr<platform::Font> TextLayoutTest::font;

TEST_F(TextLayoutTest, WrapsAtSpacesToTheWidthAndBreaksAtNewlines) {
  const UiRect narrow{{0, 0}, {120, 200}};
  const platform::TextBlock block = Layout("build the house now\nok", narrow, TextAnchor::UpperLeft);
  ASSERT_EQ(block.lineWidths.size(), 3u) << "'build the' / 'house now' / 'ok'";
  // Half a unit of slack over the 120 wide box allows for rounding in the summed advances.
  for (float w : block.lineWidths) EXPECT_LE(w, 120.5f);
  // 5 + 3 + 5 + 3 letters on the first two lines and 2 in "ok" make 18.
  EXPECT_EQ(block.glyphs.size(), 18u) << "spaces and breaks are not glyphs";
  // A word wider than the box is kept whole.
  const platform::TextBlock wide = Layout("Supercalifragilistic", {{0, 0}, {30, 50}}, TextAnchor::UpperLeft);
  EXPECT_EQ(wide.lineWidths.size(), 1u);
  EXPECT_GT(wide.lineWidths[0], 30);
}

TEST_F(TextLayoutTest, AnchorsPlaceTheBlockInTheRectangle) {
  const UiRect r{{100, 100}, {300, 200}};
  // The anchor's number encodes its place: a % 3 is the column from left to right, a / 3 the row
  // from top to bottom. So 5 is column 2, row 1: the right edge, halfway up. Reordering the enum
  // would break this.
  for (int a = 0; a < 9; ++a) {
    const auto anchor = static_cast<TextAnchor>(a);
    const platform::TextBlock b = Layout("Gold", r, anchor);
    // This has to stop the test, since front() on an empty vector is undefined.
    ASSERT_FALSE(b.glyphs.empty());
    const float left = b.glyphs.front().pen.x, w = b.lineWidths[0], base = b.glyphs.front().pen.y;
    const float expected_left = a % 3 == 0 ? r.min.x : a % 3 == 1 ? r.center().x - w / 2 : r.max.x - w;
    EXPECT_NEAR(left, expected_left, 1.0f) << a;
    const float ascent = font->Ascent(20), descent = font->Descent(20);
    // y grows upwards and the descent is negative, so a line is ascent - descent high. With an
    // ascent of 19 and a descent of -5, the middle row's baseline is 150 + 12 - 19 = 143.
    const float expected_base = a / 3 == 0   ? r.max.y - ascent
                                : a / 3 == 1 ? r.center().y + (ascent - descent) / 2 - ascent
                                             : r.min.y - descent;
    EXPECT_NEAR(base, expected_base, 1.0f) << a;
  }
}

TEST_F(TextLayoutTest, Utf8DecodesAndUnknownGlyphsShowAsQuestionMarks) {
  EXPECT_EQ(platform::DecodeUtf8("a\xC3\xA9\xE2\x82\xAC"), std::u32string(U"a\u00E9\u20AC"));
  EXPECT_EQ(platform::DecodeUtf8("\xC3"), std::u32string(U"\uFFFD"));
  // These bytes would spell '/' in three bytes instead of one. 0x80 can't follow 0xE0, so each
  // byte is replaced on its own.
  EXPECT_EQ(platform::DecodeUtf8("\xE0\x80\xAF"), std::u32string(U"\uFFFD\uFFFD\uFFFD")) << "overlong";
  const platform::TextBlock b = Layout("\U0001F600", {{0, 0}, {100, 40}}, TextAnchor::MiddleCenter);
  ASSERT_EQ(b.glyphs.size(), 1u);
  EXPECT_EQ(b.glyphs[0].codepoint, U'?');
}

TEST(DesktopUrlTest, StoreLinksBecomeWebPagesAndOnlyWebAddressesOpen) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: refused
  } cases[] = {
      {"market://details?id=com.tombeck.game", "https://play.google.com/store/apps/details?id=com.tombeck.game"},
      {"https://example.org/privacy", "https://example.org/privacy"},
      {"http://example.org", "http://example.org"},
      {"market://details?id=com.x;rm -rf", nullptr},
      {"market://details?id=", nullptr},
      {"file:///etc/passwd", nullptr},
      {"javascript:alert(1)", nullptr},
      {"https:///nohost", nullptr},
      {"https://example.org/a b", nullptr},
      {"", nullptr},
  };
  for (const Case& c : cases) {
    const auto got = platform::DesktopUrlFor(c.in);
    // A refusal is an empty optional; value_or turns an unexpected one into a readable mismatch.
    if (c.out)
      EXPECT_EQ(got.value_or("<refused>"), c.out) << c.in;
    else
      EXPECT_FALSE(got.has_value()) << c.in;
  }
}

}  // namespace
