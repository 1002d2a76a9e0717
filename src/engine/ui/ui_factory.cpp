/*
 * Builds ready-to-use widgets by creating an object, giving it a RectTransform from a UiLayout,
 * and adding graphics, behaviour and child parts. Larger widgets are assembled from CreateRect,
 * CreateImage and CreateText. Touch handling relies on one raycastable image on the widget's root,
 * with the decorative parts excluded from raycasts or left to pass the touch up to the root.
 * References to child parts are assigned before the call that refreshes the visuals.
 */
#include "engine/ui/ui_factory.h"

#include "engine/engine.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_list.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_event_system.h"

namespace engine {
namespace {

const glm::vec4 kPanel{0.16f, 0.18f, 0.22f, 0.92f};
const glm::vec4 kButton{0.95f, 0.95f, 0.95f, 1};
const glm::vec4 kLabel{0.1f, 0.1f, 0.12f, 1};
const glm::vec4 kAccent{0.25f, 0.6f, 0.95f, 1};

void Apply(RectTransform* rt, const UiLayout& l) {
  rt->anchorMin = l.anchorMin;
  rt->anchorMax = l.anchorMax;
  rt->pivot = l.pivot;
  rt->anchoredPosition = l.position;
  rt->sizeDelta = l.size;
}

}  // namespace

UiLayout UiLayout::Fill(float inset) {
  UiLayout l;
  l.anchorMin = glm::vec2(0);
  l.anchorMax = glm::vec2(1);
  // Size is relative to the anchors' spread, so the inset counts once per side: an inset of 4
  // gives -8, making a 200 wide parent hold a 192 wide child.
  l.size = glm::vec2(-2 * inset);
  return l;
}

UiLayout UiLayout::At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size) {
  UiLayout l;
  l.anchorMin = l.anchorMax = l.pivot = anchor;
  l.position = position;
  l.size = size;
  return l;
}

// Entries accumulate; a second call with the same width adds another instead of replacing the
// first. The initializer is positional, so it must follow the member order of NarrowLayout.
void SetNarrowLayout(RectTransform* rect, float below_width, const UiLayout& l) {
  rect->narrow.push_back(
      RectTransform::NarrowLayout{below_width, l.anchorMin, l.anchorMax, l.pivot, l.position, l.size});
}

Canvas* CreateCanvas(const std::string& name, int sorting_order) {
  GameObject* go = Engine::Instance().CreateGameObject(name);
  go->AddComponent<RectTransform>();
  auto* canvas = go->AddComponent<Canvas>();
  canvas->sortingOrder = sorting_order;
  return canvas;
}

UIEventSystem* CreateEventSystem(const std::string& name) {
  return Engine::Instance().CreateGameObject(name)->AddComponent<UIEventSystem>();
}

RectTransform* CreateRect(const std::string& name, Transform* parent, const UiLayout& layout) {
  GameObject* go = Engine::Instance().CreateGameObject(name, parent);
  auto* rt = go->AddComponent<RectTransform>();
  Apply(rt, layout);
  return rt;
}

Image* CreateImage(const std::string& name, Transform* parent, const UiLayout& layout, glm::vec4 color,
                   const std::string& sprite) {
  auto* image = CreateRect(name, parent, layout)->gameObject()->AddComponent<Image>();
  image->color = color;
  image->sprite = sprite;
  return image;
}

Text* CreateText(const std::string& name, Transform* parent, const UiLayout& layout, const std::string& text,
                 float font_size) {
  auto* label = CreateRect(name, parent, layout)->gameObject()->AddComponent<Text>();
  label->text = text;
  label->fontSize = font_size;
  label->color = kLabel;
  return label;
}

Button* CreateButton(const std::string& name, Transform* parent, const UiLayout& layout, const std::string& label) {
  Image* background = CreateImage(name, parent, layout, kButton);
  auto* button = background->gameObject()->AddComponent<Button>();
  // Text is not a raycast target, so a touch on the caption reaches the background image and its
  // button.
  CreateText("Text", background->transform(), UiLayout::Fill(4), label);
  return button;
}

Toggle* CreateToggle(const std::string& name, Transform* parent, const UiLayout& layout, const std::string& label) {
  RectTransform* root = CreateRect(name, parent, layout);
  // The whole row is the touch area.
  root->gameObject()->AddComponent<Image>()->color = glm::vec4(0);
  auto* toggle = root->gameObject()->AddComponent<Toggle>();
  // Taken as the row's real height, so the layout needs coinciding vertical anchors; with
  // stretched ones, size.y would be just a difference from the parent.
  const float box = layout.size.y;
  Image* background =
      CreateImage("Background", root->transform(), UiLayout::At({0, 0.5f}, {0, 0}, {box, box}), kButton);
  // The check mark is inset by a fifth of the box on every side: a box of 40 leaves a mark of 24.
  Image* check = CreateImage("Checkmark", background->transform(), UiLayout::Fill(box * 0.2f), kAccent);
  check->raycastTarget = false;
  toggle->graphic = check;
  UiLayout text = UiLayout::Fill();
  // Narrowing by box + 12 and shifting by half of that moves just the left edge. In a row 300 wide
  // with a box of 40, the label is 248 wide and spans 52 to 300.
  text.size = {-(box + 12), 0};
  text.position = {(box + 12) / 2, 0};
  CreateText("Label", root->transform(), text, label)->alignment = TextAnchor::MiddleLeft;
  // Hides the check mark, which was created enabled; this works because graphic is already set.
  toggle->SetIsOnWithoutNotify(false);
  return toggle;
}

Slider* CreateSlider(const std::string& name, Transform* parent, const UiLayout& layout, float min_value,
                     float max_value) {
  RectTransform* root = CreateRect(name, parent, layout);
  // Fully transparent but still hit, because RaycastAll tests the flag and rectangle, not the
  // colour.
  root->gameObject()->AddComponent<Image>()->color = glm::vec4(0);
  auto* slider = root->gameObject()->AddComponent<Slider>();
  UiLayout track = UiLayout::Fill();
  // The track takes the middle 30% of the height; its zero size leaves the extent to the anchors.
  track.anchorMin = {0, 0.35f};
  track.anchorMax = {1, 0.65f};
  CreateImage("Background", root->transform(), track, kPanel)->raycastTarget = false;
  UiLayout fill = track;
  fill.anchorMax.x = 0;
  Image* fill_image = CreateImage("Fill", root->transform(), fill, kAccent);
  fill_image->raycastTarget = false;
  const float knob = layout.size.y;
  // The centred pivot puts the knob's middle on the value, so at either end half of it reaches
  // past the track: 20 units for a knob of 40.
  UiLayout handle;
  handle.anchorMin = {0, 0.5f};
  handle.anchorMax = {0, 0.5f};
  handle.size = {knob, knob};
  Image* handle_image = CreateImage("Handle", root->transform(), handle, kButton);
  handle_image->raycastTarget = false;
  slider->fillRect = fill_image->rectTransform();
  slider->handleRect = handle_image->rectTransform();
  // Must follow the two references above, since this places the fill and handle. It also lifts the
  // initial value 0 to the minimum when that is higher.
  slider->SetRange(min_value, max_value);
  return slider;
}

ScrollList* CreateScrollList(const std::string& name, Transform* parent, const UiLayout& layout) {
  Image* viewport = CreateImage(name, parent, layout, kPanel);
  auto* list = viewport->gameObject()->AddComponent<ScrollList>();
  // These anchors are provisional: Layout replaces them with a top-aligned strip as tall as the
  // rows. Rows belong under this object, not under the list itself.
  list->content = CreateRect("Content", viewport->transform(), UiLayout::Fill());
  return list;
}

}  // namespace engine
