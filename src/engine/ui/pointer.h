#pragma once
// How the UI event system talks to widgets. A component that wants touches
// also derives from PointerHandler. For a touch that begins on a graphic, the
// press goes to the nearest handler at or above that graphic that takes
// presses; a drag goes to the nearest one that takes drags. A click is a touch
// that begins and ends over the same press handler without a drag taking it
// over: dragging a scroll list from one of its items therefore clicks nothing.
#include <glm/glm.hpp>

namespace engine {

class GameObject;

struct PointerEventData {
  int fingerId = 0;
  glm::vec2 position{0};               // screen pixels, origin bottom-left
  glm::vec2 delta{0};                  // since the last frame
  glm::vec2 pressPosition{0};          // where the touch began
  GameObject* pressRaycast = nullptr;  // the graphic the touch began on
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;

  virtual bool HandlesPress() const { return false; }
  virtual bool HandlesDrag() const { return false; }
  // false: the drag starts with the first movement instead of after the
  // event system's drag threshold (a slider follows the finger at once).
  virtual bool UsesDragThreshold() const { return true; }

  virtual void OnPointerDown(const PointerEventData&) {}
  virtual void OnPointerUp(const PointerEventData&) {}
  virtual void OnPointerClick(const PointerEventData&) {}
  virtual void OnBeginDrag(const PointerEventData&) {}
  virtual void OnDrag(const PointerEventData&) {}
  virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace engine
