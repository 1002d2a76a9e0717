/*
 * Evaluates keyframed curves and builds tracks that write the result to an object's alpha or
 * uniform scale.
 */
#include "engine/animation/animation_clip.h"

#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"

namespace engine {

// Keys must be in ascending time. Keys (0, 0) and (2, 10) at time 0.5 give 0 + 10 * 0.5 / 2 = 2.5.
float AnimationCurve::Evaluate(float time) const {
  if (keys.empty()) return 0;
  if (time <= keys.front().time) return keys.front().value;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const Keyframe& a = keys[i - 1];
    const Keyframe& b = keys[i];
    // Two keys at one time make a step: the earlier value holds at that time, the later one just
    // after it.
    if (time > b.time) continue;
    const float span = b.time - a.time;
    return span <= 0 ? b.value : a.value + (b.value - a.value) * (time - a.time) / span;
  }
  return keys.back().value;
}

AnimationTrack CanvasGroupAlphaTrack(AnimationCurve curve) {
  return AnimationTrack{std::move(curve), [](GameObject* root, float v) {
                          if (auto* group = root->GetComponent<CanvasGroup>()) group->SetAlpha(v);
                        }};
}

AnimationTrack UniformScaleTrack(AnimationCurve curve) {
  return AnimationTrack{std::move(curve),
                        [](GameObject* root, float v) { root->transform()->SetLocalScale(glm::vec3(v)); }};
}

}  // namespace engine
