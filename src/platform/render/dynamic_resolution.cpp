#include "platform/render/dynamic_resolution.h"

#include <algorithm>

namespace platform {
namespace {

// Frames the average settles over before it is acted on, at 60 a second.
constexpr int kSettle = 12;
// A frame up to this much over the budget still fits (timer jitter).
constexpr double kMissing = 1.12;
// Below this share of the budget there is room whatever the pacing.
constexpr double kRoom = 0.7;
// Frames at the budget before a step up is tried: first, and at most.
constexpr int kFirstProbe = 120, kLongestProbe = 960;

}  // namespace

void DynamicResolution::Reset() {
  scale_ = 1.0f;
  smoothed_ms_ = 0;
  frames_ = 0;
  probe_wait_ = kFirstProbe;
  probing_ = false;
}

float DynamicResolution::Update(double frame_ms) {
  if (probe_wait_ == 0) probe_wait_ = kFirstProbe;
  // A frame far over the budget (a stall, a hidden tab) says nothing of the fill rate.
  frame_ms = std::min(frame_ms, budget_ms_ * 4);
  smoothed_ms_ = frames_ == 0 ? frame_ms : smoothed_ms_ + (frame_ms - smoothed_ms_) * 0.15;
  ++frames_;
  if (frames_ < kSettle) return scale_;
  auto change = [&](float to, bool probe) {
    scale_ = std::clamp(to, kMinScale, 1.0f);
    frames_ = 0;
    probing_ = probe;
  };
  if (smoothed_ms_ > budget_ms_ * kMissing) {
    if (scale_ > kMinScale) {
      // A try upwards that missed waits longer before the next.
      if (probing_) probe_wait_ = std::min(probe_wait_ * 2, kLongestProbe);
      change(scale_ - kStep, false);
    }
  } else if (scale_ < 1.0f) {
    if (smoothed_ms_ < budget_ms_ * kRoom) {
      change(scale_ + kStep, false);
    } else if (frames_ >= probe_wait_) {
      change(scale_ + kStep, true);
    }
  }
  return scale_;
}

}  // namespace platform
