#pragma once
// Tweens of a float, a scale and any value reached by a getter and a setter,
// on game or unscaled time, with an ease and update and completion callbacks.
//
//   Tween::Float(0.1f, 1.0f, 2.0f, [&](float v) { amount = v; })
//       ->OnUpdate([&] { ShowPercent(); })->OnComplete(done);
//
// A tween with a target stops (without completing) once the target is destroyed.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/callback.h"
#include "engine/object.h"

namespace engine {

class Transform;

enum class Ease {
  OutQuad,  // the default
  Linear,
  InQuad,
  InOutQuad,
  Flash,  // flashes between start and end, ends at the end value
};

float Evaluate(Ease ease, float t);

class TweenState : public std::enable_shared_from_this<TweenState> {
 public:
  using Ptr = std::shared_ptr<TweenState>;

  Ptr OnUpdate(Callback cb) {
    on_update_ = std::move(cb);
    return shared_from_this();
  }
  Ptr OnComplete(Callback cb) {
    on_complete_ = std::move(cb);
    return shared_from_this();
  }
  Ptr SetEase(Ease ease) {
    ease_ = ease;
    return shared_from_this();
  }
  // true: unscaled time, unaffected by the time scale.
  Ptr SetUpdate(bool unscaled) {
    unscaled_ = unscaled;
    return shared_from_this();
  }
  Ptr SetTarget(const Object* target);
  Ptr SetDelay(float seconds) {
    delay_ = seconds;
    return shared_from_this();
  }

  void Kill() { killed_ = true; }
  bool IsActive() const { return !killed_ && !completed_; }
  bool IsComplete() const { return completed_; }

  // Advances by the frame's time; returns false once the tween is over.
  bool Step(float game_dt, float unscaled_dt);

 private:
  friend class Tween;
  std::function<void(float)> apply_;  // receives the eased fraction 0..1
  Callback on_update_, on_complete_;
  Ease ease_ = Ease::OutQuad;
  bool unscaled_ = false;
  float duration_ = 0, elapsed_ = 0, delay_ = 0;
  bool killed_ = false, completed_ = false, has_target_ = false;
  std::weak_ptr<const Object> target_;
};

class Tween {
 public:
  using Ptr = TweenState::Ptr;
  static Ptr Float(float from, float to, float duration, std::function<void(float)> setter);
  static Ptr Value(std::function<float()> getter, std::function<void(float)> setter, float to, float duration);
  // Tweens the local scale from its value now to `to`.
  static Ptr Scale(Transform* target, glm::vec3 to, float duration);
  static Ptr Scale(Transform* target, float to, float duration) { return Scale(target, glm::vec3(to), duration); }
  static void KillAll();
};

class TweenRunner {
 public:
  void Add(TweenState::Ptr t) { tweens_.push_back(std::move(t)); }
  void Step(float game_dt, float unscaled_dt);
  void Clear() { tweens_.clear(); }
  std::size_t Count() const { return tweens_.size(); }

 private:
  std::vector<TweenState::Ptr> tweens_;
};

}  // namespace engine
