#pragma once
// Tweens of widget values from their current value, stopped when the widget
// is destroyed. Same handle as engine::Tween (ease, unscaled time, callbacks).
#include "engine/tween.h"

namespace engine {

class CanvasGroup;
class Image;

Tween::Ptr TweenAlpha(CanvasGroup* group, float to, float duration);
Tween::Ptr TweenFillAmount(Image* image, float to, float duration);

}  // namespace engine
