/*
 * Drives toggles, sliders, canvas groups and the alpha tween on a live canvas, partly by direct
 * setter calls and partly by touches sent through the fixture's input. Listeners record each
 * notification, so the tests can tell a changed value from a repeated one. The steps within a test
 * build on each other, since a widget keeps its value from one step to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_tree.h"
#include "engine/ui/ui_tweens.h"
#include "ui_fixture.h"

namespace {
using engine::UiLayout;

class WidgetsTest : public ui_test::UiFixture {};

TEST_F(WidgetsTest, ToggleNotifiesOnlyWhenItsValueChanges) {
  // Centred on the 1280 by 720 screen, so its middle is at (640, 360), where the taps land.
  engine::Toggle* toggle =
      engine::CreateToggle("_Toggle_Sound", root(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {300, 60}), "Sound");
  std::vector<bool> seen;
  toggle->onValueChanged.Add([&](bool v) { seen.push_back(v); });

  toggle->SetIsOn(false);  // already off
  toggle->SetIsOn(true);
  toggle->SetIsOn(true);
  // Switches off silently, which makes the next SetIsOn(false) a repeat; only the first change to
  // true is recorded.
  toggle->SetIsOnWithoutNotify(false);
  toggle->SetIsOn(false);  // already off again
  EXPECT_EQ(seen, (std::vector<bool>{true}));
  EXPECT_FALSE(toggle->isOn());
  // The graphic follows the value even when it was set without notifying.
  EXPECT_FALSE(toggle->graphic->isEnabled());

  Tap({640, 360});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(toggle->graphic->isEnabled());
  Tap({640, 360});
  EXPECT_EQ(seen, (std::vector<bool>{true, true, false}));
}

TEST_F(WidgetsTest, SliderClampsToItsRangeAndNotifiesOnlyOnChange) {
  engine::Slider* slider =
      engine::CreateSlider("_Slider_Sensitivity", root(), UiLayout::At({0, 0}, {100, 100}, {400, 40}), 0.1f, 1.0f);
  std::vector<float> seen;
  slider->onValueChanged.Add([&](float v) { seen.push_back(v); });
  EXPECT_FLOAT_EQ(slider->value(), 0.1f);  // the initial 0 was clamped into the range

  struct Case {
    float set, expect;
    bool notifies;
  };
  // Order matters, as each row starts from the value the row before left: 5 clamps to 1 and
  // notifies, then 2 also clamps to 1 and stays silent. NAN leaves 0.1 in place.
  for (const Case& c : std::vector<Case>{{0.257f, 0.257f, true},
                                         {0.257f, 0.257f, false},
                                         {5.0f, 1.0f, true},
                                         {2.0f, 1.0f, false},  // clamped to the same value
                                         {-3.0f, 0.1f, true},
                                         {NAN, 0.1f, false}}) {
    const std::size_t before = seen.size();
    slider->SetValue(c.set);
    EXPECT_FLOAT_EQ(slider->value(), c.expect) << c.set;
    EXPECT_EQ(seen.size() - before, c.notifies ? 1u : 0u) << c.set;
  }
  // (0.55 - 0.1) / (1.0 - 0.1) = 0.5, and both the fill's right edge and the handle are anchored
  // at that fraction.
  slider->SetValueWithoutNotify(0.55f);
  EXPECT_FLOAT_EQ(slider->normalizedValue(), 0.5f);
  EXPECT_FLOAT_EQ(slider->fillRect->anchorMax.x, 0.5f);
  EXPECT_FLOAT_EQ(slider->handleRect->anchorMin.x, 0.5f);

  const std::size_t before = seen.size();
  // 0.55 lies below the new minimum, so it is raised to 0.6 with one notification.
  slider->SetRange(0.6f, 2.0f);  // the value falls out of the new range
  EXPECT_FLOAT_EQ(slider->value(), 0.6f);
  EXPECT_EQ(seen.size(), before + 1);
  // Turning on whole numbers rounds the current 0.6 to 1 at once.
  slider->SetWholeNumbers(true);
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
}

TEST_F(WidgetsTest, SliderFollowsAPressAndADrag) {
  engine::Slider* slider = engine::CreateSlider("Slider", root(), UiLayout::At({0, 0}, {100, 100}, {400, 40}), 0, 1);
  int changes = 0;
  slider->onValueChanged.Add([&](float) { ++changes; });
  // The slider spans x from 100 to 500, so a press at 200 gives (200 - 100) / 400 = 0.25, and 403
  // gives 0.7575.
  Down(0, {200, 120});
  EXPECT_FLOAT_EQ(slider->value(), 0.25f);
  MoveTo(0, {403, 118});  // a small move drags a slider at once
  EXPECT_NEAR(slider->value(), 0.7575f, 1e-5);
  MoveTo(0, {900, 118});  // past the end
  EXPECT_FLOAT_EQ(slider->value(), 1.0f);
  Up(0, {900, 118});
  // Press and two moves make three changes; releasing at the last point adds none.
  EXPECT_EQ(changes, 3);
}

TEST_F(WidgetsTest, CanvasGroupAlphaMultipliesDownTheTree) {
  auto* outer_rt = engine::CreateRect("Outer", root(), UiLayout::Fill());
  auto* outer = outer_rt->gameObject()->AddComponent<engine::CanvasGroup>();
  engine::Image* panel =
      engine::CreateImage("Panel", outer_rt->transform(), UiLayout::Fill(), glm::vec4(1, 1, 1, 0.5f));
  auto* inner = panel->gameObject()->AddComponent<engine::CanvasGroup>();
  outer->SetAlpha(0.5f);
  inner->SetAlpha(0.4f);
  // 0.5 * 0.4 = 0.2 from the two groups; the panel's own alpha of 0.5 brings the drawn colour to
  // 0.1.
  EXPECT_NEAR(engine::GroupStateOf(panel->gameObject()).alpha, 0.2f, 1e-6);
  EXPECT_NEAR(engine::DrawList().at(0).color.a, 0.1f, 1e-6);
  // Alpha is clamped, so 3 becomes 1.
  outer->SetAlpha(3);
  EXPECT_EQ(outer->alpha(), 1);
}

TEST_F(WidgetsTest, AlphaTweenRunsFromTheCurrentValueOnGameTime) {
  auto* group = engine::CreateRect("View", root(), UiLayout::Fill())->gameObject()->AddComponent<engine::CanvasGroup>();
  group->SetAlpha(0.2f);
  bool done = false;
  // Starts from the 0.2 set above, so the value midway must lie strictly between 0.2 and 1.
  engine::TweenAlpha(group, 1, 0.5f)->OnComplete([&] { done = true; });
  Frames(15);
  EXPECT_GT(group->alpha(), 0.2f);
  EXPECT_LT(group->alpha(), 1.0f);
  EXPECT_FALSE(done);
  // 31 frames in all carry the tween past its half second, where it must land on exactly 1.
  Frames(16);
  EXPECT_TRUE(done);
  EXPECT_EQ(group->alpha(), 1);
}

}  // namespace
