/*
 * Builds the home and settings views as widget trees and hands back each view component with its
 * widget fields filled in. Both start from MakeViewRoot, which puts the veil, canvas group, fade
 * and view component on one object; the labels, buttons and switches are then added under it.
 * Positions are offsets from an anchor, with negative y going down from a top anchor. No click
 * handlers are attached here, so the buttons and switches get their behaviour from the code that
 * holds the views.
 */
#include "app/scenes/start_scene_views.h"

#include <string>

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_factory.h"
#include "game/services/analytics_switch.h"
#include "game/ui/base_view_animation.h"
#include "game/ui/screen_style.h"
#include "game/ui/setting_view.h"
#include "game/ui/start_view.h"

namespace tombeck {
namespace {

using engine::UiLayout;
namespace style = screen_style;

// Below this canvas width the two lower buttons of the start view (300 each,
// 40 apart) would come within a thumb's width of the edges.
constexpr float kNarrowStart = 800;

// The view's root: a full-screen veil with its fade. The world turning behind
// the menu shows through it.
template <class View>
View* MakeViewRoot(const std::string& name, engine::Transform* canvas, ViewIndex index, bool shown) {
  // View must be a component with viewIndex and baseViewAnimation members. The shared colour is
  // copied, so the new alpha stays local to this veil.
  glm::vec4 veil = style::kBackdrop;
  veil.a = 0.62f;  // dark enough for white text over a bright sky
  engine::Image* backdrop = engine::CreateImage(name, canvas, UiLayout::Fill(), veil);
  engine::GameObject* root = backdrop->gameObject();
  auto* group = root->AddComponent<engine::CanvasGroup>();
  // Alpha and the active flag follow the same argument: 1 and active, or 0 and inactive. Showing a
  // hidden view therefore takes both steps, activating it and raising its alpha.
  group->SetAlpha(shown ? 1 : 0);
  auto* fade = root->AddComponent<BaseViewAnimation>();
  fade->canvasGroup = group;
  auto* view = root->AddComponent<View>();
  view->viewIndex = index;
  view->baseViewAnimation = fade;
  root->SetActive(shown);
  return view;
}

// y is the offset of the row's top edge from the parent's top, so rows further down take larger
// negative values.
engine::Toggle* MakeSwitch(const std::string& name, engine::Transform* parent, float y, const std::string& label) {
  engine::Toggle* toggle = engine::CreateToggle(name, parent, UiLayout::At({0.5f, 1}, {0, y}, {520, 64}), label);
  // The caption is found by its child name; without a match the toggle keeps the factory's text
  // style. A child of that name must carry a Text, as the result is used unchecked.
  if (engine::GameObject* caption = toggle->gameObject()->FindChild("Label")) {
    auto* text = caption->GetComponent<engine::Text>();
    text->fontSize = 36;
    text->color = style::kLightLabel;
  }
  return toggle;
}

}  // namespace

StartView* CreateStartView(engine::Transform* canvas) {
  auto* view = MakeViewRoot<StartView>("StartView", canvas, ViewIndex::HomeView, true);
  engine::Transform* root = view->transform();
  style::MakeLabel("_txt_Title", root, UiLayout::At({0.5f, 1}, {0, -90}, {1000, 140}), "TOMBECK", 110);
  style::MakeLabel("_txt_Subtitle", root, UiLayout::At({0.5f, 1}, {0, -190}, {700, 50}),
                   "Build your village, block by block", 32)
      ->GetComponent<engine::RectTransform>()
      ->fitMargin = 10;
  view->btnStart = style::MakeButton("btnStart", root, UiLayout::At({0.5f, 0.5f}, {0, -20}, {460, 140}), "PLAY", 64,
                                     style::kPrimary);
  // The pair is centred on the bottom anchor: offsets of 170 and widths of 300 put the outer edges
  // 320 from the middle, 640 in all, which would fill a 640-wide canvas from edge to edge.
  view->btnSetting = style::MakeButton("btnSetting", root, UiLayout::At({0.5f, 0}, {-170, 90}, {300, 100}), "Settings",
                                       38, style::kSecondary);
  view->btnRate = style::MakeButton("btnRate", root, UiLayout::At({0.5f, 0}, {170, 90}, {300, 100}), "Rate us", 38,
                                    style::kSecondary);
  // Narrower on a portrait phone, so neither reaches the screen's edge.
  engine::SetNarrowLayout(view->btnSetting->GetComponent<engine::RectTransform>(), kNarrowStart,
                          UiLayout::At({0.5f, 0}, {-140, 90}, {250, 100}));
  // Here the outer edges lie at 140 + 125 = 265 from the middle, 530 in all, so a 640-wide canvas
  // keeps 55 free on each side. The inner edges at 15 leave a gap of 30. Change both narrow
  // layouts together to keep the pair symmetrical.
  engine::SetNarrowLayout(view->btnRate->GetComponent<engine::RectTransform>(), kNarrowStart,
                          UiLayout::At({0.5f, 0}, {140, 90}, {250, 100}));
  return view;
}

SettingView* CreateSettingView(engine::Transform* canvas) {
  auto* view = MakeViewRoot<SettingView>("SettingView", canvas, ViewIndex::SettingView, false);
  engine::Image* panel = engine::CreateImage("Panel", view->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {760, 700}),
                                             style::kPanel, "UISprite");
  // At the 720 reference height the 700-high panel leaves (720 - 700) / 2 = 10 above and below,
  // the same as this margin.
  panel->GetComponent<engine::RectTransform>()->fitMargin = 10;
  engine::Transform* root = panel->transform();
  style::MakeLabel("_txt_Title", root, UiLayout::At({0.5f, 1}, {0, -30}, {700, 70}), "Settings", 56);
  // Five switches 66 apart, then the look speed, within the reference height.
  view->_Toggle_Sound = MakeSwitch("_Toggle_Sound", root, -104, "Sound");
  // Rows are 64 high, so only 2 units separate them: the first covers 104 to 168 below the panel's
  // top and this one starts at 170. The fifth ends at 432, just above the look speed row at 436.
  // Another row means moving everything beneath it.
  view->_Toggle_DayNight = MakeSwitch("_Toggle_DayNight", root, -170, "Day and night");
  view->_Toggle_Notification = MakeSwitch("_Toggle_Notification", root, -236, "Notifications");
  view->_Toggle_DynamicResolution = MakeSwitch("_Toggle_DynamicResolution", root, -302, "Dynamic resolution");
  engine::Toggle* analytics = MakeSwitch("_Toggle_Analytics", root, -368, "Send analytics");
  // This switch has no field in SettingView; its own component holds the toggle instead.
  analytics->gameObject()->AddComponent<AnalyticsSwitch>()->toggle = analytics;
  // Centred at -110 and 300 wide, the label starts at -260, the left edge of the 520-wide
  // switches. The value beside it ends at 180 + 80 = 260, their right edge.
  style::MakeLabel("_txt_Sensitivity", root, UiLayout::At({0.5f, 1}, {-110, -436}, {300, 50}), "Look speed", 34)
      ->alignment = engine::TextAnchor::MiddleLeft;
  view->txtProgressSensivity =
      style::MakeLabel("txtProgressSensivity", root, UiLayout::At({0.5f, 1}, {180, -436}, {160, 50}), "100%", 34);
  view->_Slider_Sensitivity = engine::CreateSlider(
      "_Slider_Sensitivity", root, UiLayout::At({0.5f, 1}, {0, -494}, {560, 60}), kSensitivityMin, kSensitivityMax);
  // Without a handle only the round sprite is skipped; an existing handle must have an Image.
  if (engine::RectTransform* handle = view->_Slider_Sensitivity->handleRect.Get())
    handle->GetComponent<engine::Image>()->sprite = "Knob";
  // Anchored to the panel's bottom, its top edge is 700 - 36 - 96 = 568 below the panel's top. The
  // slider ends at 494 + 60 = 554, which leaves 14 between them.
  view->btn_Close =
      style::MakeButton("btn_Close", root, UiLayout::At({0.5f, 0}, {0, 36}, {300, 96}), "Close", 40, style::kPrimary);
  return view;
}

}  // namespace tombeck
