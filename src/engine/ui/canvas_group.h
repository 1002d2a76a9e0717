#pragma once
// CanvasGroup: one opacity for a widget and everything below it. Alphas of
// nested groups multiply. A group that is not interactable makes the
// selectables below it ignore presses; one that does not block raycasts makes
// the graphics below it invisible to touches (and to the pointer-over test).
#include "engine/component.h"

namespace engine {

class GameObject;

class CanvasGroup : public Component {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;

  float alpha() const { return alpha_; }
  // Clamped to 0..1.
  void SetAlpha(float alpha);

 private:
  float alpha_ = 1;
};

// What the groups on `object` and its ancestors add up to.
struct GroupState {
  float alpha = 1;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState GroupStateOf(const GameObject* object);

}  // namespace engine
