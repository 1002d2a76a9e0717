#pragma once
// Animator: plays an AnimatorController on its object. Each time the object
// becomes active the animator starts over in the entry state with no trigger
// set, so a view's show clip plays whenever the view is activated. Time runs
// on game time, or unscaled time with `unscaledTime`.
//
// Events fire once each time the clip's time passes them (every lap of a
// looping clip). An event handler may deactivate the object, set triggers or
// play another state; the animator stops that frame's work at once when the
// handler changed its state or disabled it.
#include <memory>
#include <set>
#include <string>

#include "engine/animation/animator_controller.h"
#include "engine/component.h"

namespace engine {

class Animator : public Component {
 public:
  std::shared_ptr<const AnimatorController> controller;
  bool unscaledTime = false;

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const { return triggers_.count(name) > 0; }

  // Jumps to a state at its start; unknown names are ignored with a log line.
  void Play(const std::string& state);
  const std::string& currentState() const;
  bool IsInState(const std::string& name) const { return current_ && current_->name == name; }
  float stateTime() const { return time_; }
  float normalizedTime() const;

  // Advances by `dt` seconds; Update does this with the frame's delta time.
  void Advance(float dt);

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void Enter(const AnimatorState* state);
  bool TakeTriggerTransition();
  bool TakeExitTransition();
  // Fires the events in (from, to]; events at 0 also when `from` is the entry mark.
  bool FireEvents(float from, float to, bool include_start);
  void Sample();

  const AnimatorState* current_ = nullptr;
  std::shared_ptr<const AnimatorController> playing_;  // what current_ points into
  float time_ = 0;                                     // within the current lap
  float total_ = 0;                                    // since the state was entered
  bool fresh_ = false;                                 // the state was just entered: events at time 0 are due
  unsigned generation_ = 0;
  std::set<std::string> triggers_;
};

}  // namespace engine
