/*
 * Runs tweens: a TweenState turns elapsed time into an eased fraction and hands it to apply_. The
 * Tween functions register a new state with the engine's TweenRunner at once and return it, so
 * options chained in the same expression are set before its first step. TweenRunner::Step advances
 * the tweens and then drops those completed or killed.
 */
#include "engine/tween.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/transform.h"

namespace engine {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::InOutQuad:
      // The two halves meet at 0.5; 0.25 gives 0.125 and 0.75 gives 0.875.
      return t < 0.5f ? 2 * t * t : 1 - 2 * (1 - t) * (1 - t);
    case Ease::Flash: {
      // Three half-waves: start → end → start → end, so the value blinks and settles on the end.
      constexpr float kPi = 3.14159265358979f;
      return 0.5f - 0.5f * std::cos(kPi * 3.0f * t);
    }
    case Ease::OutQuad:
      break;
  }
  return 1 - (1 - t) * (1 - t);
}

TweenState::Ptr TweenState::SetTarget(const Object* target) {
  // An empty weak_ptr also counts as expired, so without this flag a tween with no target would be
  // killed on its first step.
  has_target_ = target != nullptr;
  if (target) target_ = target->weak_from_this();
  return shared_from_this();
}

bool TweenState::Step(float game_dt, float unscaled_dt) {
  if (killed_ || completed_) return false;
  // Checked before apply_, which may hold a raw pointer to the target, as in Tween::Scale.
  if (has_target_ && target_.expired()) {
    killed_ = true;
    return false;
  }
  float dt = unscaled_ ? unscaled_dt : game_dt;
  if (delay_ > 0) {
    delay_ -= dt;
    if (delay_ > 0) return true;
    // Time left over from the delay counts towards the tween: a delay of 0.01 and a step of 0.016
    // leave 0.006.
    dt = -delay_;
    delay_ = 0;
  }
  elapsed_ += dt;
  // A duration of zero or less jumps to the end on the first step and avoids dividing by zero.
  const float t = duration_ <= 0 ? 1.0f : std::min(elapsed_ / duration_, 1.0f);
  apply_(Evaluate(ease_, t));
  Call(on_update_);
  if (t >= 1.0f) {
    // Set before the callback, so IsComplete is already true inside it.
    completed_ = true;
    Call(on_complete_);
    return false;
  }
  return true;
}

void TweenRunner::Step(float game_dt, float unscaled_dt) {
  // Tweens created by a callback start on the next frame.
  const std::size_t count = tweens_.size();
  for (std::size_t i = 0; i < count; ++i) {
    // A copy, not a reference, because a callback that adds a tween can reallocate the vector.
    TweenState::Ptr t = tweens_[i];
    try {
      t->Step(game_dt, unscaled_dt);
    } catch (const std::exception& ex) {
      // Killed so that it does not fail again every frame; the remaining tweens still get their
      // step.
      t->Kill();
      Debug::LogError(std::string("Tween callback failed: ") + ex.what());
    }
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(), [](const TweenState::Ptr& t) { return !t->IsActive(); }),
                tweens_.end());
}

TweenState::Ptr Tween::Float(float from, float to, float duration, std::function<void(float)> setter) {
  auto t = std::make_shared<TweenState>();
  t->duration_ = duration;
  t->apply_ = [from, to, setter = std::move(setter)](float k) { setter(from + (to - from) * k); };
  Engine::Instance().tweens().Add(t);
  return t;
}

TweenState::Ptr Tween::Value(std::function<float()> getter, std::function<void(float)> setter, float to,
                             float duration) {
  // The getter is read once, here, so a delayed tween still starts from the value at its creation.
  return Float(getter(), to, duration, std::move(setter));
}

TweenState::Ptr Tween::Scale(Transform* target, glm::vec3 to, float duration) {
  auto t = std::make_shared<TweenState>();
  t->duration_ = duration;
  const glm::vec3 from = target->localScale();
  t->apply_ = [target, from, to](float k) { target->SetLocalScale(from + (to - from) * k); };
  t->SetTarget(target);
  Engine::Instance().tweens().Add(t);
  return t;
}

void Tween::KillAll() { Engine::Instance().tweens().Clear(); }

}  // namespace engine
