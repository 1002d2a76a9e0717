#pragma once
// Shared by the animator view transitions. The two animation events they
// listen for, as a table:
// a clip event named "OnEvent_AnimationShow" or "OnEvent_AnimationHide" calls
// the operation of that name; other names are ignored.
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/animation/animator.h"
#include "engine/object.h"

namespace tombeck {

template <class T>
void DispatchViewAnimationEvent(T& target, const std::string& function) {
  static const std::pair<const char*, void (T::*)()> kEvents[] = {
      {"OnEvent_AnimationShow", &T::OnEvent_AnimationShow},
      {"OnEvent_AnimationHide", &T::OnEvent_AnimationHide},
  };
  for (const auto& [name, operation] : kEvents)
    if (function == name) (target.*operation)();
}

// The animator an animator transition plays; a transition without one cannot run.
inline engine::Animator* RequireAnimator(const engine::Ref<engine::Animator>& animator, const engine::Component& owner) {
  if (engine::Animator* a = animator.Get()) return a;
  throw std::logic_error(owner.ClassName() + " on '" + owner.name() + "' has no animator");
}

}  // namespace tombeck
