/*
 * Runs a state machine over animation clips. Update passes the frame's time to Advance, which
 * adopts a changed controller, takes a trigger transition, fires due events, samples the tracks
 * and finally tries an exit transition. State changes go through Enter, which restarts the clock
 * and raises generation_; FireEvents compares that number to notice a handler that changed the
 * state.
 */
#include "engine/animation/animator.h"

#include <algorithm>

#include "engine/animation/animation_event_receiver.h"
#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/time.h"

namespace engine {
namespace {
// A looping clip far shorter than a frame still ends its frame.
constexpr int kMaxLapsPerFrame = 64;
}  // namespace

void Animator::SetTrigger(const std::string& name) { triggers_.insert(name); }
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }

const std::string& Animator::currentState() const {
  static const std::string none;
  return current_ ? current_->name : none;
}

float Animator::normalizedTime() const {
  if (!current_ || !current_->clip || current_->clip->length <= 0) return 0;
  // total_ runs on across laps and past a held end: 5 seconds into a 2-second clip gives 2.5, so
  // an exitTime of 2 means two full laps.
  return total_ / current_->clip->length;
}

void Animator::OnEnable() {
  triggers_.clear();
  playing_ = controller;
  Enter(playing_ ? playing_->Entry() : nullptr);
}

void Animator::Update() { Advance(unscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime()); }

void Animator::Play(const std::string& state) {
  playing_ = controller;
  const AnimatorState* s = playing_ ? playing_->FindState(state) : nullptr;
  if (!s) {
    Debug::LogWarning("Animator on " + name() + ": no state '" + state + "'");
    return;
  }
  Enter(s);
}

void Animator::Enter(const AnimatorState* state) {
  current_ = state;
  time_ = 0;
  total_ = 0;
  fresh_ = true;
  ++generation_;
  // Sampling at once shows the new state's first values without waiting for the next Advance.
  Sample();
}

bool Animator::TakeTriggerTransition() {
  for (const AnimatorTransition& t : playing_->transitions) {
    if (t.trigger.empty() || !triggers_.count(t.trigger)) continue;
    if (!t.from.empty() && t.from != current_->name) continue;
    // Only the trigger of a matching transition is spent, and list order decides when several are
    // set.
    triggers_.erase(t.trigger);
    if (const AnimatorState* to = playing_->FindState(t.to)) {
      Enter(to);
      return true;
    }
  }
  return false;
}

bool Animator::TakeExitTransition() {
  for (const AnimatorTransition& t : playing_->transitions) {
    if (!t.trigger.empty() || t.from != current_->name) continue;
    if (normalizedTime() < t.exitTime) continue;
    if (const AnimatorState* to = playing_->FindState(t.to)) {
      Enter(to);
      return true;
    }
  }
  return false;
}

bool Animator::FireEvents(float from, float to, bool include_start) {
  const AnimationClip* clip = current_->clip.get();
  std::vector<const AnimationEvent*> due;
  for (const AnimationEvent& e : clip->events)
    if ((e.time > from || (include_start && e.time >= from)) && e.time <= to) due.push_back(&e);
  // The stable sort keeps events of equal time in the order the clip lists them.
  std::stable_sort(due.begin(), due.end(), [](const auto* a, const auto* b) { return a->time < b->time; });
  const unsigned generation = generation_;
  for (const AnimationEvent* e : due) {
    // Collected before the handlers run, so one that adds or removes components does not disturb
    // this loop.
    std::vector<Ref<Component>> receivers;
    for (const auto& c : gameObject()->components())
      if (dynamic_cast<AnimationEventReceiver*>(c.get())) receivers.emplace_back(c.get());
    for (const Ref<Component>& r : receivers) {
      if (auto* receiver = dynamic_cast<AnimationEventReceiver*>(r.Get())) receiver->OnAnimationEvent(e->function);
      // The counter also catches a handler that re-enters the same state, which comparing states
      // would miss. False tells Advance to drop the rest of the frame.
      if (generation != generation_ || !isActiveAndEnabled()) return false;
    }
  }
  return true;
}

void Animator::Advance(float dt) {
  if (controller != playing_) {
    playing_ = controller;
    Enter(playing_ ? playing_->Entry() : nullptr);
  }
  if (!current_) return;
  if (TakeTriggerTransition() && !current_) return;
  const AnimationClip* clip = current_->clip.get();
  if (!clip) {
    // Without a clip normalizedTime is 0, so such a state exits only by trigger or with an
    // exitTime of 0 or less.
    fresh_ = false;
    TakeExitTransition();
    return;
  }
  const float length = clip->length;
  const float step = dt * current_->speed;
  bool include_start = fresh_;
  fresh_ = false;
  float from = time_;
  float to = time_ + step;
  total_ += step;
  if (clip->loop && length > 0) {
    // With length 1, time 0.8 and step 0.5, `to` is 1.3: events in (0.8, 1] fire, then the new lap
    // fires those from 0 through 0.3.
    for (int lap = 0; to >= length && lap < kMaxLapsPerFrame; ++lap) {
      if (!FireEvents(from, length, include_start)) return;
      to -= length;
      from = 0;
      include_start = true;
    }
    // Cuts off the time left over when the lap limit ended the loop.
    to = std::min(to, length);
  } else {
    to = std::clamp(to, 0.0f, std::max(length, 0.0f));
  }
  // A clip held at its end has from equal to to, so its last events do not fire again.
  if ((to > from || include_start) && !FireEvents(from, to, include_start)) return;
  time_ = to;
  Sample();
  // Comes last, so the clip's final events and values are delivered before the state is left.
  TakeExitTransition();
}

void Animator::Sample() {
  if (!current_ || !current_->clip) return;
  for (const AnimationTrack& track : current_->clip->tracks)
    if (track.apply) track.apply(gameObject(), track.curve.Evaluate(time_));
}

}  // namespace engine
