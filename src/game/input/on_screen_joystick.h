#pragma once
// OnScreenJoystick: the movement stick of the touch controls. A fixed base
// with a knob that follows the finger within the base's radius.
//
// A finger takes the stick when its touch begins on the base (the base, or a
// widget inside it, must be the topmost raycast target there, so a panel over
// the stick keeps it free); it drives the stick until it ends or is cancelled,
// wherever it wanders. While no finger drives it, the keyboard's axes
// (SetKeyAxes) move it instead, so desktop play goes through the same path.
//
// The stick follows this frame's touches once per frame, from its own Update
// or from whoever reads it first (Refresh), so a reader that runs before the
// stick's Update in the frame still sees this frame's finger.
#include <vector>

#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class RectTransform;
}

namespace tombeck {

class OnScreenJoystick : public engine::Component {
 public:
  // Scene settings.
  engine::Ref<engine::RectTransform> knob;  // centred on the base
  float handleRange = 1;                    // knob travel in base radii
  float deadZone = 0.1f;                    // shorter inputs read (0, 0)
  bool snapX = false;                       // the axis reads -1, 0 or 1
  bool snapY = false;
  // Clear covers that let a finger through to the stick when they are the
  // topmost target over it (the shop's build-mode panel: the preview is
  // walked into place while it stands).
  std::vector<engine::Ref<engine::GameObject>> passThrough;

  // -1..1, snapped where set; 0 while the stick is hidden. An axis snaps to 0 while the direction lies
  // within 22.5 degrees of the other axis, else to its sign: eight directions.
  float Horizontal();
  float Vertical();
  // The finger driving the stick, -1 when none.
  int fingerId();
  // True for the driving finger, and in the frame of its end for the finger
  // that just let go: its last touch still belongs to the stick.
  bool IsStickFinger(int finger);

  // Keyboard input, used while no finger drives the stick; longer than 1 is
  // shortened to 1, so a diagonal is no faster than the stick allows.
  void SetKeyAxes(glm::vec2 axes);
  // Lets go of the finger: axes 0, knob back to the centre.
  void Release();
  // Brings the stick up to this frame's touches; later calls in the same frame do nothing.
  void Refresh();

 protected:
  void Update() override { Refresh(); }
  void OnDisable() override { Release(); }

 private:
  bool Owns(glm::vec2 screen_point) const;
  void Follow(glm::vec2 screen_point);
  void PlaceKnob(glm::vec2 input);
  glm::vec2 Value() const;

  int finger_ = -1;
  int released_ = -1;   // let go this frame
  glm::vec2 input_{0};  // the finger's input, after the dead zone
  glm::vec2 keys_{0};
  long frame_ = -1;
};

}  // namespace tombeck
