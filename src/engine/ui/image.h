#pragma once
// Image: a sprite (by name; the renderer resolves it, an empty name is a plain
// coloured rectangle) tinted by the colour, optionally drawn only in part:
// `fillMethod` Horizontal fills from the left (fillOrigin 0) or the right (1),
// Vertical from the bottom (0) or the top (1), Radial360 sweeps a ring or disc
// from the top (fillOrigin 0: top, 1: right, 2: bottom, 3: left), clockwise
// unless `fillClockwise` is false.
#include <string>

#include "engine/ui/graphic.h"

namespace engine {

enum class FillMethod { None, Horizontal, Vertical, Radial360 };

class Image : public Graphic {
 public:
  std::string sprite;
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  bool fillClockwise = true;

  float fillAmount() const { return fill_amount_; }
  // Clamped to 0..1; a NaN (an empty range divided by itself) reads as 0.
  void SetFillAmount(float amount);

 private:
  float fill_amount_ = 1;
};

}  // namespace engine
