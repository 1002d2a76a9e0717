/*
 * Both functions wrap a widget's getter and setter in a value tween; the lambdas hold a raw widget
 * pointer, so SetTarget must tie the tween to that widget's lifetime.
 */
#include "engine/ui/ui_tweens.h"

#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"

namespace engine {

Tween::Ptr TweenAlpha(CanvasGroup* group, float to, float duration) {
  return Tween::Value([group] { return group->alpha(); }, [group](float v) { group->SetAlpha(v); }, to, duration)
      ->SetTarget(group);
}

Tween::Ptr TweenFillAmount(Image* image, float to, float duration) {
  return Tween::Value([image] { return image->fillAmount(); }, [image](float v) { image->SetFillAmount(v); }, to,
                      duration)
      ->SetTarget(image);
}

}  // namespace engine
