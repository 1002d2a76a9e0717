/*
 * Finds states by name, the first match winning; the returned pointers lead into `states`.
 */
#include "engine/animation/animator_controller.h"

namespace engine {

const AnimatorState* AnimatorController::FindState(const std::string& name) const {
  for (const AnimatorState& s : states)
    if (s.name == name) return &s;
  return nullptr;
}

const AnimatorState* AnimatorController::Entry() const {
  if (entryState.empty()) return states.empty() ? nullptr : &states.front();
  // An unknown entry name gives null, not the first state.
  return FindState(entryState);
}

}  // namespace engine
