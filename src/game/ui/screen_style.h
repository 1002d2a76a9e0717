#pragma once
// The look shared by the game's screens at the 1280×720 reference: colours,
// and buttons with labels big enough for a thumb on a phone.
#include <string>

#include <glm/glm.hpp>

#include "engine/ui/ui_factory.h"

namespace engine {
class Button;
class Text;
class Transform;
}  // namespace engine

namespace tombeck::screen_style {

inline constexpr glm::vec4 kBackdrop{0.09f, 0.13f, 0.2f, 1};
inline constexpr glm::vec4 kPanel{0.13f, 0.16f, 0.22f, 0.94f};
inline constexpr glm::vec4 kPanelLight{0.22f, 0.26f, 0.34f, 1};
inline constexpr glm::vec4 kPrimary{0.98f, 0.76f, 0.25f, 1};  // the one action the screen is for
inline constexpr glm::vec4 kSecondary{0.93f, 0.94f, 0.96f, 1};
inline constexpr glm::vec4 kDanger{0.75f, 0.2f, 0.18f, 1};  // white text reads on it
inline constexpr glm::vec4 kGood{0.36f, 0.78f, 0.44f, 1};
inline constexpr glm::vec4 kDarkLabel{0.1f, 0.1f, 0.12f, 1};
inline constexpr glm::vec4 kLightLabel{1, 1, 1, 1};

// A button whose "Text" label has the given size and colour.
engine::Button* MakeButton(const std::string& name, engine::Transform* parent, const engine::UiLayout& layout,
                           const std::string& label, float font_size, glm::vec4 color,
                           glm::vec4 label_color = kDarkLabel);
// A light label on a dark panel.
engine::Text* MakeLabel(const std::string& name, engine::Transform* parent, const engine::UiLayout& layout,
                        const std::string& text, float font_size);

}  // namespace tombeck::screen_style
