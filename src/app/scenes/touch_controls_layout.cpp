#include "app/scenes/touch_controls_layout.h"

#include <string>

#include "engine/engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_factory.h"
#include "game/input/dual_touch_controller.h"
#include "game/input/on_screen_joystick.h"

namespace app {
namespace {

// Dark enough under a white label over the brightest sky.
constexpr glm::vec4 kButton{0.1f, 0.12f, 0.16f, 0.7f};
constexpr glm::vec4 kLabel{1, 1, 1, 0.95f};
constexpr glm::vec4 kRim{1, 1, 1, 0.5f};

// Placed at `offset` from a bottom corner, higher on narrow screens.
void PlaceFromBottom(engine::RectTransform* rect, glm::vec2 anchor, glm::vec2 offset, glm::vec2 size) {
  engine::SetNarrowLayout(rect, kNarrowScreen,
                          engine::UiLayout::At(anchor, offset + glm::vec2(0, kLiftOnNarrow), size));
}

// A round touch button anchored to the bottom-right corner (or another corner).
engine::Image* RoundButton(const std::string& name, engine::Transform* parent, glm::vec2 anchor, glm::vec2 offset,
                           float size, const std::string& label) {
  auto* image =
      engine::CreateImage(name, parent, engine::UiLayout::At(anchor, offset, {size, size}), kButton, "circle");
  PlaceFromBottom(image->GetComponent<engine::RectTransform>(), anchor, offset, {size, size});
  // A light rim keeps the see-through button in sight over a dark night.
  auto* rim = engine::CreateImage("Rim", image->transform(), engine::UiLayout::Fill(), kRim, "ring");
  rim->raycastTarget = false;
  auto* text = engine::CreateText("Label", image->transform(), engine::UiLayout::Fill(), label, size * 0.24f);
  text->color = kLabel;
  return image;
}

}  // namespace

tombeck::DualTouchController* CreateTouchControls(engine::Transform* canvas) {
  using engine::UiLayout;
  auto* root = engine::CreateRect("TouchControls", canvas, UiLayout::Fill());
  root->gameObject()->AddComponent<engine::CanvasGroup>();
  engine::Transform* parent = root->transform();

  // Two clusters in the bottom corners that stay clear of each other on the
  // narrowest portrait phone (about 640 canvas units wide): the stick and the
  // bag on the left (x 40..280), the buttons on the right (x up to 330 from
  // the right edge). The fly buttons take the jump button's place and two
  // free places of their own (up above down, left of crouch), so none is
  // drawn over crouch or build.
  const glm::vec2 right_bottom{1, 0};
  RoundButton("ButtonJump", parent, right_bottom, {-40, 40}, 150, "Jump");
  RoundButton("ButtonCrouch", parent, right_bottom, {-60, 210}, 110, "Crouch");
  RoundButton("ButtonBuild", parent, right_bottom, {-210, 40}, 120, "Build");
  RoundButton("ButtonInventory", parent, {0, 0}, {40, 300}, 100, "Bag");

  auto* base = engine::CreateImage("Joystick", parent, UiLayout::At({0, 0}, {40, 40}, {240, 240}),
                                   {0.1f, 0.12f, 0.16f, 0.35f}, "circle");
  PlaceFromBottom(base->GetComponent<engine::RectTransform>(), {0, 0}, {40, 40}, {240, 240});
  // Its light rim keeps the stick's reach in sight at night, as the buttons' do.
  auto* base_rim = engine::CreateImage("Rim", base->transform(), UiLayout::Fill(), kRim, "ring");
  base_rim->raycastTarget = false;
  auto* knob = engine::CreateImage("Knob", base->transform(), UiLayout::At({0.5f, 0.5f}, {0, 0}, {100, 100}),
                                   {1, 1, 1, 0.6f}, "Knob");
  knob->raycastTarget = false;
  auto* stick = base->gameObject()->AddComponent<tombeck::OnScreenJoystick>();
  stick->knob = knob->GetComponent<engine::RectTransform>();

  auto* fly = engine::CreateRect("FlyObject", parent, UiLayout::Fill());
  auto* fly_group = fly->gameObject()->AddComponent<engine::CanvasGroup>();
  auto* fly_button = RoundButton("ButtonFly", fly->transform(), right_bottom, {-40, 40}, 150, "Land");
  auto* fly_up = RoundButton("ButtonFlyUp", fly->transform(), right_bottom, {-215, 305}, 110, "Up");
  auto* fly_down = RoundButton("ButtonFlyDown", fly->transform(), right_bottom, {-215, 180}, 110, "Down");
  fly->gameObject()->SetActive(false);

  // Centred on its anchored position, which the controller puts under the finger.
  UiLayout ring_layout = UiLayout::At({0, 0}, {0, 0}, {110, 110});
  ring_layout.pivot = glm::vec2(0.5f);
  auto* ring = engine::CreateImage("ProgressRing", parent, ring_layout, {1, 0.85f, 0.3f, 0.9f}, "ring");
  ring->raycastTarget = false;
  ring->fillMethod = engine::FillMethod::Radial360;
  ring->SetFillAmount(0);

  auto* controls = root->gameObject()->AddComponent<tombeck::DualTouchController>();
  controls->joystick_ = stick;
  // Fully shown once faded in: at the default 0.7 the labels wash out over a
  // bright sky.
  controls->alpha = 1;
  controls->progressImage_ = ring;
  controls->FlyObject_ = fly_group;
  controls->buttonFly = fly_button->GetComponent<engine::RectTransform>();
  controls->buttonFlyUp = fly_up->GetComponent<engine::RectTransform>();
  controls->buttonFlyDown = fly_down->GetComponent<engine::RectTransform>();
  return controls;
}

}  // namespace app
