/*
 * Combines the canvas groups from an object up to its root, reading them afresh on each call.
 */
#include "engine/ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "engine/game_object.h"
#include "engine/transform.h"

namespace engine {

// std::clamp would pass a NaN through, so it is caught first.
void CanvasGroup::SetAlpha(float alpha) { alpha_ = std::isnan(alpha) ? 0.0f : std::clamp(alpha, 0.0f, 1.0f); }

GroupState GroupStateOf(const GameObject* object) {
  GroupState state;
  for (const GameObject* o = object; o;) {
    for (const auto& c : o->components()) {
      const auto* group = dynamic_cast<const CanvasGroup*>(c.get());
      if (!group || !group->isEnabled() || o->isDestroyed()) continue;
      // Two nested groups at 0.5 give 0.25, and no group at all leaves 1.
      state.alpha *= group->alpha();
      state.interactable = state.interactable && group->interactable;
      state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
    }
    Transform* parent = o->transform()->parent();
    o = parent ? parent->gameObject() : nullptr;
  }
  return state;
}

}  // namespace engine
