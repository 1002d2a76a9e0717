#pragma once
// Building interface objects in code, the way an editor lays them out: one
// call per widget, named after the scene field that will refer to it. Every
// widget object gets a RectTransform; composite widgets get their usual parts
// as children ("Text" label, "Background"/"Checkmark", "Fill"/"Handle",
// "Content").
#include <string>

#include <glm/glm.hpp>

namespace engine {

class Button;
class Canvas;
class Image;
class RectTransform;
class ScrollList;
class Slider;
class Text;
class Toggle;
class Transform;
class UIEventSystem;

struct UiLayout {
  glm::vec2 anchorMin{0.5f};
  glm::vec2 anchorMax{0.5f};
  glm::vec2 pivot{0.5f};
  glm::vec2 position{0};
  glm::vec2 size{100, 100};

  // Fills the parent, inset on every side.
  static UiLayout Fill(float inset = 0);
  // A fixed-size box whose pivot sits on the anchor point (0..1 of the parent),
  // offset by `position`: At({1, 1}, {-20, -20}, {200, 80}) is a top-right box.
  static UiLayout At(glm::vec2 anchor, glm::vec2 position, glm::vec2 size);
};

// Adds a placement of `rect` for parents narrower than `below_width` canvas
// units (see RectTransform::narrow).
void SetNarrowLayout(RectTransform* rect, float below_width, const UiLayout& layout);

Canvas* CreateCanvas(const std::string& name, int sorting_order = 0);
UIEventSystem* CreateEventSystem(const std::string& name = "EventSystem");
RectTransform* CreateRect(const std::string& name, Transform* parent, const UiLayout& layout);
Image* CreateImage(const std::string& name, Transform* parent, const UiLayout& layout, glm::vec4 color = glm::vec4(1),
                   const std::string& sprite = "");
Text* CreateText(const std::string& name, Transform* parent, const UiLayout& layout, const std::string& text,
                 float font_size = 28);
Button* CreateButton(const std::string& name, Transform* parent, const UiLayout& layout, const std::string& label);
Toggle* CreateToggle(const std::string& name, Transform* parent, const UiLayout& layout, const std::string& label);
Slider* CreateSlider(const std::string& name, Transform* parent, const UiLayout& layout, float min_value,
                     float max_value);
ScrollList* CreateScrollList(const std::string& name, Transform* parent, const UiLayout& layout);

}  // namespace engine
