/*
 * Builds small widget trees, hands them to CopyWidgetTree and checks both ways it can end. In the
 * first test a mixed tree of image, button, icon and text is copied under the same canvas, then
 * the copy is compared with the values set on the source. In the second a tree with a toggle in it
 * is refused by an exception, and the engine's component count shows that nothing was left behind.
 */
#include "engine/ui/widget_copy.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_factory.h"
#include "support/engine_fixture.h"

namespace {

using engine::UiLayout;
using WidgetCopyTest = testsupport::EngineTest;

TEST_F(WidgetCopyTest, CopiesTheTreeFieldByFieldWithoutListenersAndLeavesTheSourceAlone) {
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  engine::Image* root = engine::CreateImage("Item", canvas->transform(), UiLayout::At({0, 1}, {5, -6}, {300, 90}),
                                            glm::vec4(0.1f, 0.2f, 0.3f, 1), "UISprite");
  auto* button = root->gameObject()->AddComponent<engine::Button>();
  int clicks = 0;
  // Gives the source one listener, so the count of 0 expected on the copy's button shows that
  // listeners are left out.
  button->onClick.Add([&] { ++clicks; });
  engine::Image* icon = engine::CreateImage("Icon", root->transform(), UiLayout::At({0, 0.5f}, {8, 0}, {80, 80}));
  icon->fillMethod = engine::FillMethod::Radial360;
  icon->SetFillAmount(0.25f);
  engine::Text* name = engine::CreateText("Name", root->transform(), UiLayout::Fill(4), "Hut", 33);
  name->alignment = engine::TextAnchor::MiddleLeft;
  name->gameObject()->SetActive(false);
  root->transform()->SetLocalScale(glm::vec3(2));
  // Root and "Name" are each switched off on their own, so the copy has to carry activeSelf per
  // object.
  root->gameObject()->SetActive(false);

  engine::GameObject* copy = engine::CopyWidgetTree(*root->gameObject(), canvas->transform());
  EXPECT_EQ(copy->name(), "Item");
  EXPECT_FALSE(copy->activeSelf());
  EXPECT_EQ(copy->transform()->localScale(), glm::vec3(2));
  auto* rect = copy->GetComponent<engine::RectTransform>();
  EXPECT_EQ(rect->anchoredPosition, glm::vec2(5, -6));
  EXPECT_EQ(rect->sizeDelta, glm::vec2(300, 90));
  // The layout's first pair, {0, 1}, is expected to set the pivot too.
  EXPECT_EQ(rect->pivot, glm::vec2(0, 1));
  EXPECT_EQ(copy->GetComponent<engine::Image>()->sprite, "UISprite");
  EXPECT_EQ(copy->GetComponent<engine::Image>()->color, glm::vec4(0.1f, 0.2f, 0.3f, 1));
  ASSERT_EQ(copy->transform()->children().size(), 2u);
  // Children keep creation order: icon at 0, name at 1.
  auto* icon_copy = copy->transform()->children()[0]->gameObject()->GetComponent<engine::Image>();
  EXPECT_EQ(icon_copy->fillMethod, engine::FillMethod::Radial360);
  EXPECT_EQ(icon_copy->fillAmount(), 0.25f);
  engine::GameObject* name_copy = copy->transform()->children()[1]->gameObject();
  EXPECT_FALSE(name_copy->activeSelf());
  EXPECT_EQ(name_copy->GetComponent<engine::Text>()->text, "Hut");
  EXPECT_EQ(name_copy->GetComponent<engine::Text>()->fontSize, 33);
  EXPECT_EQ(name_copy->GetComponent<engine::Text>()->alignment, engine::TextAnchor::MiddleLeft);
  EXPECT_EQ(copy->GetComponent<engine::Button>()->onClick.Count(), 0u);
  // Writing to the copy must not reach the source's text.
  name_copy->GetComponent<engine::Text>()->text = "Cabin";
  EXPECT_EQ(name->text, "Hut");
}

TEST_F(WidgetCopyTest, AComponentItCannotCopyFailsNamingItBeforeAnythingIsCreated) {
  engine::Canvas* canvas = engine::CreateCanvas("Canvas");
  engine::RectTransform* root = engine::CreateRect("Item", canvas->transform(), UiLayout::Fill());
  // The toggle sits on a child, so the whole tree must be checked before the root's copy is made;
  // otherwise the count below would grow.
  engine::CreateToggle("Switch", root->transform(), UiLayout::Fill(), "On");
  const std::size_t before = engine->ComponentCount();
  try {
    engine::CopyWidgetTree(*root->gameObject(), canvas->transform());
    // Without this, a copy that throws nothing would pass.
    FAIL() << "copied a toggle";
  } catch (const std::invalid_argument& e) {
    EXPECT_STREQ(e.what(), "CopyWidgetTree: 'Switch' carries a Toggle, which a widget copy cannot take");
  }
  EXPECT_EQ(engine->ComponentCount(), before);
}

}  // namespace
