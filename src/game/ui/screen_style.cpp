/*
 * Wraps the engine's widget factory so that buttons and labels come out in the game's colours and
 * sizes, changing the created widget before handing it back.
 */
#include "game/ui/screen_style.h"

#include "engine/game_object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace tombeck::screen_style {

engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const engine::UiLayout& layout,
                           const std::string& label, float font_size, glm::vec4 color, glm::vec4 label_color) {
  engine::Button* button = engine::CreateButton(name, parent, layout, label);
  button->GetComponent<engine::Image>()->color = color;
  button->GetComponent<engine::Image>()->sprite = "UISprite";
  // The caption is looked up by its child name; if no child is called "Text", the button is still
  // returned, but font_size and label_color have no effect.
  if (engine::GameObject* caption = button->gameObject()->FindChild("Text")) {
    auto* text = caption->GetComponent<engine::Text>();
    text->fontSize = font_size;
    text->color = label_color;
  }
  return button;
}

engine::Text* MakeLabel(const std::string& name, engine::Transform* parent, const engine::UiLayout& layout,
                        const std::string& text, float font_size) {
  engine::Text* label = engine::CreateText(name, parent, layout, text, font_size);
  label->color = kLightLabel;
  return label;
}

}  // namespace tombeck::screen_style
