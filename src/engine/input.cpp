#include "engine/input.h"

#include <algorithm>

namespace engine {

void InputState::QueueTouch(int finger_id, TouchPhase phase, glm::vec2 position) {
  pending_.push_back({finger_id, phase, position});
}

void InputState::QueueKey(Key key, bool down) { pending_keys_.emplace_back(key, down); }

void InputState::Clear() {
  pending_.clear();
  pending_keys_.clear();
  fingers_.clear();
  finger_order_.clear();
  touches_.clear();
  std::fill(std::begin(keys_), std::end(keys_), false);
  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  pending_wheel_ = wheel_ = 0;
}

void InputState::BeginFrame(float dt) {
  // Fingers whose end was shown last frame are gone now.
  for (auto it = finger_order_.begin(); it != finger_order_.end();) {
    if (fingers_[*it].end_reported) {
      fingers_.erase(*it);
      it = finger_order_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [id, f] : fingers_) f.began = false;
  // A finger that goes down again while its last touch is still to show its
  // end (the mouse pressed again a frame after a quick click) begins once
  // that touch is gone: the press and what follows it wait for a later frame.
  std::vector<Pending> later;
  auto waits = [&](int finger) {
    return std::any_of(later.begin(), later.end(), [&](const Pending& l) { return l.finger == finger; });
  };
  for (const Pending& p : pending_) {
    auto it = fingers_.find(p.finger);
    if (waits(p.finger) || (p.phase == TouchPhase::Began && it != fingers_.end() && it->second.ended)) {
      later.push_back(p);
      continue;
    }
    if (p.phase == TouchPhase::Began) {
      if (it != fingers_.end()) continue;  // a finger cannot go down twice
      fingers_[p.finger] = Finger{p.position, p.position, true};
      finger_order_.push_back(p.finger);
    } else if (it != fingers_.end() && !it->second.ended) {
      it->second.position = p.position;
      if (p.phase == TouchPhase::Ended || p.phase == TouchPhase::Canceled) {
        it->second.ended = true;
        it->second.end_phase = p.phase;
      }
    }
  }
  pending_ = std::move(later);

  // A finger that went down and up between two frames shows Began now and its
  // end next frame; one that moved as it lifted shows the move first.
  touches_.clear();
  for (int id : finger_order_) {
    Finger& f = fingers_[id];
    Touch t;
    t.fingerId = id;
    t.deltaTime = dt;
    if (f.began) {
      t.phase = TouchPhase::Began;
      t.position = f.shown;
    } else {
      t.position = f.position;
      t.deltaPosition = f.position - f.shown;
      f.shown = f.position;
      // A cancelled touch ends at once: its last movement was no gesture.
      const bool cancelled = f.ended && f.end_phase == TouchPhase::Canceled;
      if (t.deltaPosition != glm::vec2(0) && !cancelled) {
        t.phase = TouchPhase::Moved;
      } else if (f.ended) {
        t.phase = f.end_phase;
        t.deltaPosition = glm::vec2(0);
        f.end_reported = true;
      } else {
        t.phase = TouchPhase::Stationary;
      }
    }
    touches_.push_back(t);
  }

  std::fill(std::begin(down_), std::end(down_), false);
  std::fill(std::begin(up_), std::end(up_), false);
  for (const auto& [key, down] : pending_keys_) {
    const int k = static_cast<int>(key);
    if (down && !keys_[k]) down_[k] = true;
    if (!down && keys_[k]) up_[k] = true;
    keys_[k] = down;
  }
  pending_keys_.clear();
  wheel_ = pending_wheel_;
  pending_wheel_ = 0;
}

}  // namespace engine
