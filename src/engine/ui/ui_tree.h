#pragma once
// Walks of the interface: every graphic of the active canvases in draw order
// (canvases by sorting order, then each tree depth-first in sibling order, so
// later entries are drawn over earlier ones), with its screen rectangle, its
// opacity after canvas groups and its clipping. The renderer draws DrawList();
// the event system and the pointer-over test use RaycastAll().
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

class Canvas;
class GameObject;

struct UiElement {
  const Graphic* graphic = nullptr;
  UiRect screenRect;
  float groupAlpha = 1;
  bool blocksRaycasts = true;
  std::optional<UiRect> clip;  // screen pixels; drawn and hit only inside
  float pixelsPerUnit = 1;     // vertical screen pixels per canvas unit here
};

// What the renderer needs of one graphic, in draw order.
struct UiDrawItem {
  enum class Kind { Image, Text };
  Kind kind = Kind::Image;
  const Graphic* graphic = nullptr;
  UiRect screenRect;
  glm::vec4 color{1};  // alpha already multiplied by the canvas groups
  std::optional<UiRect> clip;
  float canvasScale = 1;  // screen pixels per canvas unit (for font sizes)
  // For a graphic on a button, toggle or slider: how that control stands now.
  enum class State { Normal, Pressed, Disabled };
  State state = State::Normal;
  // Image
  std::string sprite;
  FillMethod fillMethod = FillMethod::None;
  float fillAmount = 1;
  int fillOrigin = 0;
  bool fillClockwise = true;
  // Text
  std::string text;
  float fontSize = 0;  // screen pixels
  TextAnchor alignment = TextAnchor::MiddleCenter;
  std::string font;
};

// Root canvases on active objects, in draw order.
std::vector<Canvas*> RootCanvases();
std::vector<UiElement> WalkGraphics();
std::vector<UiDrawItem> DrawList();

// Raycast targets under a screen point, topmost first.
std::vector<const Graphic*> RaycastAll(glm::vec2 screen_point);
GameObject* RaycastTop(glm::vec2 screen_point);

// The screen rectangle of an object's RectTransform; nullopt when it has none.
std::optional<UiRect> ScreenRectOf(const GameObject* object);

// The first widget (an object with a RectTransform, active, inside an active
// root canvas) of that name, in creation order; nullptr when none. Automation
// taps widgets by the names of their scene fields.
GameObject* FindActiveWidget(const std::string& name);

}  // namespace engine
