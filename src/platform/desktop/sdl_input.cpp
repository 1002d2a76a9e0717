/*
 * Keeps track of what is held down and queues a touch or key for the engine only when that state
 * changes. Mouse and finger positions are converted to render pixels first, which relies on
 * SetSizes being called whenever the window or render size changes. Releases of something not
 * known to be held are dropped, so a late release after ReleaseAll does nothing.
 */
#include "platform/desktop/sdl_input.h"

#include <algorithm>

#include "platform/desktop/key_map.h"

namespace platform {

using engine::TouchPhase;

void SdlInput::SetSizes(glm::ivec2 window_points, glm::ivec2 render_pixels) {
  // A minimum of one keeps FromWindow from dividing by zero.
  window_ = glm::max(glm::vec2(window_points), glm::vec2(1));
  render_ = glm::max(glm::vec2(render_pixels), glm::vec2(1));
}

// SDL counts y from the top, so it is flipped. With a window of 1280x720 and a render size of
// 640x360, the point (320, 180) becomes x = 160 and y = (720 - 180) * 360 / 720 = 270.
glm::vec2 SdlInput::FromWindow(float x, float y) const {
  return glm::vec2(x * render_.x / window_.x, (window_.y - y) * render_.y / window_.y);
}

glm::vec2 SdlInput::FromNormalized(float x, float y) const { return glm::vec2(x * render_.x, (1 - y) * render_.y); }

bool SdlInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
      // Touch screens also send mouse events; their fingers arrive on their own.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      if (!mouse_down_) {
        mouse_down_ = true;
        mouse_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input_.QueueTouch(0, TouchPhase::Began, mouse_);
      }
      return true;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      // Motion without a press is no touch and is consumed without being queued.
      if (mouse_down_) {
        mouse_ = FromWindow(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        input_.QueueTouch(0, TouchPhase::Moved, mouse_);
      }
      return true;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      if (mouse_down_) {
        mouse_down_ = false;
        mouse_ = FromWindow(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        input_.QueueTouch(0, TouchPhase::Ended, mouse_);
      }
      return true;
    case SDL_FINGERDOWN: {
      if (fingers_.count(e.tfinger.fingerId)) return true;
      // Counting starts at 1 because the mouse uses 0. If fingers 1 and 2 are down and 1 lifts,
      // the next press gets 1 again.
      int id = 1;
      while (std::any_of(fingers_.begin(), fingers_.end(), [&](const auto& f) { return f.second == id; })) ++id;
      fingers_[e.tfinger.fingerId] = id;
      const glm::vec2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
      finger_positions_[e.tfinger.fingerId] = p;
      input_.QueueTouch(id, TouchPhase::Began, p);
      return true;
    }
    case SDL_FINGERMOTION: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) return true;
      const glm::vec2 p = FromNormalized(e.tfinger.x, e.tfinger.y);
      // Remembered so that ReleaseAll can cancel the touch where it last was.
      finger_positions_[e.tfinger.fingerId] = p;
      input_.QueueTouch(it->second, TouchPhase::Moved, p);
      return true;
    }
    case SDL_FINGERUP: {
      auto it = fingers_.find(e.tfinger.fingerId);
      if (it == fingers_.end()) return true;
      input_.QueueTouch(it->second, TouchPhase::Ended, FromNormalized(e.tfinger.x, e.tfinger.y));
      fingers_.erase(it);
      finger_positions_.erase(e.tfinger.fingerId);
      return true;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat) return true;
      Key(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
      return true;
    case SDL_MOUSEWHEEL: {
      float steps = static_cast<float>(e.wheel.y);
      // A flipped wheel reports the opposite sign, so it is turned back.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) steps = -steps;
      if (steps != 0) input_.QueueWheel(steps);
      return true;
    }
    default:
      return false;
  }
}

// Queues a key on its first held position and releases it with the last. With W and Up both down,
// lifting W erases its entry but still counts one holder, so the release is queued only when Up
// lifts.
void SdlInput::Key(SDL_Scancode scancode, bool down) {
  const auto key = KeyForScancode(scancode);
  if (!key) return;
  auto holding = [&] {
    return std::count_if(held_.begin(), held_.end(), [&](const auto& h) { return h.second == *key; });
  };
  if (down) {
    if (held_.count(scancode)) return;
    const bool first = holding() == 0;
    held_[scancode] = *key;
    if (first) input_.QueueKey(*key, true);
  } else {
    if (!held_.erase(scancode)) return;
    if (holding() == 0) input_.QueueKey(*key, false);
  }
}

// Keys go through the normal release path, which erases one entry a time until none is left.
void SdlInput::ReleaseAll() {
  if (mouse_down_) {
    mouse_down_ = false;
    input_.QueueTouch(0, TouchPhase::Canceled, mouse_);
  }
  for (const auto& [sdl_id, id] : fingers_) input_.QueueTouch(id, TouchPhase::Canceled, finger_positions_[sdl_id]);
  fingers_.clear();
  finger_positions_.clear();
  while (!held_.empty()) Key(held_.begin()->first, false);
}

}  // namespace platform
