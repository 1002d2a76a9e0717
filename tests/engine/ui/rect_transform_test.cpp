#include <gtest/gtest.h>

#include <cmath>

#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "ui_fixture.h"

namespace {
using engine::UiLayout;
using engine::UiRect;

void ExpectRect(const UiRect& r, glm::vec2 min, glm::vec2 max) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3);
  EXPECT_NEAR(r.min.y, min.y, 1e-3);
  EXPECT_NEAR(r.max.x, max.x, 1e-3);
  EXPECT_NEAR(r.max.y, max.y, 1e-3);
}

struct ScreenCase {
  int width, height;
  float scale;  // expected pixels per canvas unit
};

class RectAtScreenSize : public ::testing::TestWithParam<ScreenCase> {};

// A HUD laid out once must land in the same place, scaled, on every phone.
TEST_P(RectAtScreenSize, AnchorsPivotAndSizeFollowTheScreen) {
  const ScreenCase c = GetParam();
  engine::Engine engine(engine::EngineOptions{"", "", c.width, c.height, {}});
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  EXPECT_NEAR(canvas->scaleFactor(), c.scale, 1e-3);
  EXPECT_NEAR(canvas->size().x * c.scale, c.width, 1e-2);
  EXPECT_NEAR(canvas->size().y * c.scale, c.height, 1e-2);

  const glm::vec2 screen(c.width, c.height);
  // Top-right box 20 units in from both edges.
  auto* corner = engine::CreateRect("Corner", canvas->transform(), UiLayout::At({1, 1}, {-20, -20}, {200, 80}));
  ExpectRect(corner->ScreenRect(), screen - glm::vec2(220, 100) * c.scale, screen - glm::vec2(20) * c.scale);
  // A panel filling the canvas with a 10-unit margin, and a centred child in it.
  auto* panel = engine::CreateRect("Panel", canvas->transform(), UiLayout::Fill(10));
  ExpectRect(panel->ScreenRect(), glm::vec2(10 * c.scale), screen - glm::vec2(10 * c.scale));
  auto* centre = engine::CreateRect("Centre", panel->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {100, 50}));
  ExpectRect(centre->ScreenRect(), screen / 2.0f - glm::vec2(50, 25) * c.scale,
             screen / 2.0f + glm::vec2(50, 25) * c.scale);
  EXPECT_TRUE(centre->ContainsScreenPoint(screen / 2.0f));
  EXPECT_FALSE(centre->ContainsScreenPoint(screen / 2.0f + glm::vec2(51 * c.scale, 0)));
}

INSTANTIATE_TEST_SUITE_P(Screens, RectAtScreenSize,
                         ::testing::Values(ScreenCase{1280, 720, 1.0f}, ScreenCase{2560, 1440, 2.0f},
                                           ScreenCase{1920, 1080, 1.5f},
                                           // A wider phone: width and height ratios blended half and half.
                                           ScreenCase{2400, 1080, std::sqrt(1.875f * 1.5f)}));

TEST(RectTransformTest, LocalScaleShrinksTheWidgetAndItsChildrenAboutThePivot) {
  engine::Engine engine;
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  auto* dialog = engine::CreateRect("Dialog", canvas->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {400, 200}));
  auto* close = engine::CreateRect("Close", dialog->transform(), UiLayout::At({1, 1}, {0, 0}, {40, 40}));
  dialog->transform()->SetLocalScale(glm::vec3(0.5f));
  ExpectRect(dialog->ScreenRect(), {540, 310}, {740, 410});
  ExpectRect(close->ScreenRect(), {720, 390}, {740, 410});
  dialog->transform()->SetLocalScale(glm::vec3(0));
  EXPECT_EQ(dialog->ScreenRect().width(), 0);
}

TEST(RectTransformTest, PlainTransformsBetweenWidgetsAreLookedThrough) {
  engine::Engine engine;
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  auto* panel = engine::CreateRect("Panel", canvas->transform(), UiLayout::At({0, 0}, {100, 100}, {200, 200}));
  engine::GameObject* group = engine.CreateGameObject("Group", panel->transform());
  auto* inner = engine::CreateRect("Inner", group->transform(), UiLayout::Fill());
  ExpectRect(inner->ScreenRect(), {100, 100}, {300, 300});
  EXPECT_EQ(inner->RootCanvas(), canvas);
}

TEST(DrawListTest, GraphicsInTreeOrderWithGroupAlphaFillAndScaledFonts) {
  engine::Engine engine(engine::EngineOptions{"", "", 2560, 1440, {}});
  engine::Canvas* back = engine::CreateCanvas("Back", 0);
  engine::Canvas* front = engine::CreateCanvas("Front", 5);
  engine::Image* over = engine::CreateImage("Over", front->transform(), UiLayout::Fill(), glm::vec4(1, 0, 0, 1));
  engine::Image* bar = engine::CreateImage("Bar", back->transform(), UiLayout::Fill(), glm::vec4(1, 1, 1, 0.8f), "bar");
  bar->fillMethod = engine::FillMethod::Radial360;
  bar->SetFillAmount(0.25f);
  bar->gameObject()->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
  engine::Text* label = engine::CreateText("Label", bar->transform(), UiLayout::Fill(), "Lv.3", 20);
  engine::CreateImage("Hidden", back->transform(), UiLayout::Fill())->gameObject()->SetActive(false);

  const auto items = engine::DrawList();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].graphic, bar);  // lower sorting order first
  EXPECT_NEAR(items[0].color.a, 0.4f, 1e-6);
  EXPECT_EQ(items[0].fillMethod, engine::FillMethod::Radial360);
  EXPECT_FLOAT_EQ(items[0].fillAmount, 0.25f);
  EXPECT_EQ(items[0].sprite, "bar");
  EXPECT_EQ(items[1].graphic, label);  // children after their parent
  EXPECT_EQ(items[1].kind, engine::UiDrawItem::Kind::Text);
  EXPECT_EQ(items[1].text, "Lv.3");
  EXPECT_FLOAT_EQ(items[1].fontSize, 40);
  EXPECT_NEAR(items[1].color.a, 0.5f, 1e-6);
  EXPECT_EQ(items[2].graphic, over);
  EXPECT_EQ(items[2].screenRect.max, glm::vec2(2560, 1440));
}

TEST(ImageTest, FillAmountStaysInRange) {
  engine::Engine engine;
  engine::Image* image = engine::CreateImage("Bar", engine::CreateCanvas("Canvas")->transform(), UiLayout::Fill());
  for (auto [in, out] : std::vector<std::pair<float, float>>{
           {0.5f, 0.5f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}, {NAN, 0.0f}}) {
    image->SetFillAmount(in);
    EXPECT_EQ(image->fillAmount(), out) << in;
  }
}

// A panel laid out for a landscape screen, on screens it does not fit: it
// shrinks evenly (children with it) and slides back inside, keeping the
// margin; where it fits it stays as laid out.
TEST(RectTransformTest, FitMarginShrinksAndSlidesAPanelInsideItsParent) {
  struct Case {
    int width, height;   // screen pixels (canvas units at scale 1 only for 1280x720)
    glm::vec2 position;  // of the panel's centre, from the canvas centre
    glm::vec2 size;
  } cases[] = {
      {1280, 720, {0, 0}, {600, 300}},     // fits: untouched
      {1280, 720, {0, 0}, {1400, 300}},    // too wide: shrinks
      {1280, 720, {500, 0}, {600, 300}},   // sticks out on the right: slides left
      {1280, 720, {0, -300}, {600, 300}},  // sticks out below: slides up
      {450, 720, {0, 0}, {1140, 640}},     // the shop card on a portrait phone
  };
  for (const Case& c : cases) {
    engine::Engine engine(engine::EngineOptions{"", "", c.width, c.height, {}});
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    auto* panel = engine::CreateRect("Panel", canvas->transform(), UiLayout::At({0.5f, 0.5f}, c.position, c.size));
    auto* button = engine::CreateRect("Button", panel->transform(), UiLayout::At({1, 1}, {0, 0}, {100, 50}));
    const UiRect before = panel->ScreenRect();
    panel->fitMargin = 10;
    const UiRect after = panel->ScreenRect();
    const float px = canvas->scaleFactor();
    const std::string what = std::to_string(c.width) + "x" + std::to_string(c.height) + " size " +
                             std::to_string(c.size.x) + " at " + std::to_string(c.position.x) + "," +
                             std::to_string(c.position.y);
    const bool fitted_before = before.min.x >= 10 * px - 1e-3f && before.min.y >= 10 * px - 1e-3f &&
                               before.max.x <= c.width - 10 * px + 1e-3f && before.max.y <= c.height - 10 * px + 1e-3f;
    if (fitted_before) {
      EXPECT_EQ(after, before) << what;
      continue;
    }
    EXPECT_GE(after.min.x, 10 * px - 1e-3f) << what;
    EXPECT_GE(after.min.y, 10 * px - 1e-3f) << what;
    EXPECT_LE(after.max.x, c.width - 10 * px + 1e-3f) << what;
    EXPECT_LE(after.max.y, c.height - 10 * px + 1e-3f) << what;
    // Even shrinking: the aspect stays, and a child corner stays in its corner.
    EXPECT_NEAR(after.width() / after.height(), c.size.x / c.size.y, 1e-3) << what;
    const UiRect child = button->ScreenRect();
    EXPECT_NEAR(child.max.x, after.max.x, 1e-3) << what;
    EXPECT_NEAR(child.max.y, after.max.y, 1e-3) << what;
    EXPECT_NEAR(child.width() / after.width(), 100 / c.size.x, 1e-4) << what;
  }
}

// The narrowest placement that applies wins; none applies on a wide parent.
TEST(RectTransformTest, NarrowLayoutsApplyBelowTheirWidth) {
  struct Case {
    int width, height;
    float expected_y;  // the box's bottom in canvas units
  } cases[] = {{2400, 1080, 10}, {1280, 720, 10}, {960, 720, 430}, {450, 720, 600}};
  for (const Case& c : cases) {
    engine::Engine engine(engine::EngineOptions{"", "", c.width, c.height, {}});
    engine::Canvas* canvas = engine::CreateCanvas("Canvas");
    auto* bar = engine::CreateRect("Bar", canvas->transform(), UiLayout::At({0.5f, 0}, {0, 10}, {600, 80}));
    engine::SetNarrowLayout(bar, 800, UiLayout::At({0.5f, 0}, {0, 600}, {300, 80}));
    engine::SetNarrowLayout(bar, 1200, UiLayout::At({0.5f, 0}, {0, 430}, {600, 80}));
    EXPECT_NEAR(bar->rect().min.y, c.expected_y, 1e-3)
        << c.width << "x" << c.height << " canvas width " << canvas->size().x;
  }
}

}  // namespace
