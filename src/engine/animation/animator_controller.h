#pragma once
// The state machine an Animator plays: states (each with a clip and a speed),
// an entry state, and transitions. A transition with a trigger fires as soon
// as that trigger is set while its source state plays (an empty source means
// any state); one without a trigger fires when its source state's clip reaches
// `exitTime` (normalised, 1 = the clip's end). Transitions are instant: there
// is no blending, which is all a headless game needs and all the renderer
// needs to show the clip's values.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"

namespace engine {

struct AnimatorState {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;
  float speed = 1;
};

struct AnimatorTransition {
  std::string from;  // empty: from any state
  std::string to;
  std::string trigger;  // empty: on exit time
  float exitTime = 1;
};

struct AnimatorController {
  std::vector<AnimatorState> states;
  std::string entryState;  // empty: the first state
  std::vector<AnimatorTransition> transitions;

  const AnimatorState* FindState(const std::string& name) const;
  const AnimatorState* Entry() const;
};

}  // namespace engine
