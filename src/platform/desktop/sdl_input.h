#pragma once
// SDL events to the engine's input queue, as a phone would report them:
//   - the left mouse button is finger 0 (press Began, drag Moved, release Ended);
//   - touch-screen fingers are fingers 1, 2, … (the smallest free id on each
//     press), their positions in the same pixels;
//   - keys by scancode (key_map.h); a key held twice (both Shifts) is up only
//     when the last one lifts; auto-repeat is dropped;
//   - the wheel adds steps (positive: away from the player).
// Positions are render pixels with the origin at the bottom-left: window
// points scaled by the render size over the window size.
#include <SDL2/SDL.h>

#include <map>

#include <glm/glm.hpp>

#include "engine/input.h"

namespace platform {

class SdlInput {
 public:
  explicit SdlInput(engine::InputState& input) : input_(input) {}

  // The window's size in points and the render target's size in pixels.
  void SetSizes(glm::ivec2 window_points, glm::ivec2 render_pixels);
  // True when the event was input (consumed here).
  bool Handle(const SDL_Event& event);
  // Lifts every finger (Canceled) and key: the window lost focus, and releases
  // would otherwise never arrive.
  void ReleaseAll();

  bool isMouseDown() const { return mouse_down_; }
  int fingersDown() const { return static_cast<int>(fingers_.size()); }

 private:
  glm::vec2 FromWindow(float x, float y) const;
  glm::vec2 FromNormalized(float x, float y) const;
  void Key(SDL_Scancode scancode, bool down);

  engine::InputState& input_;
  glm::vec2 window_{1280, 720};
  glm::vec2 render_{1280, 720};
  bool mouse_down_ = false;
  glm::vec2 mouse_{0};
  std::map<SDL_FingerID, int> fingers_;
  std::map<SDL_FingerID, glm::vec2> finger_positions_;
  std::map<SDL_Scancode, engine::Key> held_;
};

}  // namespace platform
