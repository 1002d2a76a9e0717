#pragma once
// A component that takes the animation events of the animator on its object.
// Receivers map event names to their own operations (usually with a small
// table); names they do not know are ignored, as an unmatched clip event is.
#include <string>

namespace engine {

class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual void OnAnimationEvent(const std::string& function) = 0;
};

}  // namespace engine
