/*
 * Simulates an ad network on a clock instead of a connection. Load queues a request with a due
 * time and Show fills the single placeholder; Advance later settles the due loads and runs the
 * countdown, and PressClose takes the placeholder down. Outcomes reach the game as events through
 * Post. While an ad is up, on_screen_ shares ownership of its slot.
 */
#include "platform/ads/desktop_ads_backend.h"

#include <algorithm>

namespace engine::ads {

DesktopAdsBackend::DesktopAdsBackend(DesktopAdsSettings settings) : settings_(settings), rng_(settings.seed) {
  settings_.fillRate = std::clamp(settings_.fillRate, 0.0, 1.0);
  settings_.loadDelaySeconds = std::max(0.0, settings_.loadDelaySeconds);
  settings_.countdownSeconds = std::max(0.0, settings_.countdownSeconds);
  if (settings_.dpi <= 0) settings_.dpi = 160;
}

void DesktopAdsBackend::Initialize(Callback done) { PostInitialized(std::move(done)); }

void DesktopAdsBackend::Load(const std::shared_ptr<AdSlot>& slot, const AdRequest&) {
  pending_.push_back({slot, now() + settings_.loadDelaySeconds});
}

void DesktopAdsBackend::Show(const std::shared_ptr<AdSlot>& slot) {
  if (!slot->loaded) return Post(slot, AdEventKind::FailedToShow, "the ad is not loaded");
  if (placeholder_.active) return Post(slot, AdEventKind::FailedToShow, "another ad is on screen");
  // Showing uses up the load: another Show of this slot is refused until the flag is set again.
  slot->loaded = false;
  on_screen_ = slot;
  shown_at_ = now();
  placeholder_ = {true,
                  slot->format,
                  slot->unitId,
                  settings_.countdownSeconds,
                  slot->format == AdFormat::Rewarded || settings_.countdownSeconds <= 0,
                  false};
  Post(slot, AdEventKind::Opening);
}

bool DesktopAdsBackend::PressClose() {
  if (!placeholder_.active || !placeholder_.canClose) return false;
  // The event needs the slot, so it is posted before the reset. Closing a rewarded ad early
  // forfeits the reward, since Advance pays only while the placeholder is active.
  if (on_screen_ && !on_screen_->destroyed) Post(on_screen_, AdEventKind::Closed);
  on_screen_.reset();
  placeholder_ = {};
  return true;
}

std::vector<BannerState> DesktopAdsBackend::VisibleBanners() const {
  std::vector<BannerState> out;
  for (const auto& slot : LiveSlots())
    if (slot->format == AdFormat::Banner && slot->visible) out.push_back({slot->unitId, slot->size, slot->position});
  return out;
}

void DesktopAdsBackend::Advance(double now) {
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  std::vector<PendingLoad> waiting;
  for (PendingLoad& p : pending_) {
    if (p.due > now) {
      waiting.push_back(std::move(p));
      continue;
    }
    // One number is drawn per due load, in queue order, so the order of loads matters for
    // repeating a seeded run.
    if (draw(rng_) < settings_.fillRate)
      Post(p.slot, AdEventKind::Loaded);
    else
      Post(p.slot, AdEventKind::FailedToLoad, "No fill.");
  }
  pending_.swap(waiting);

  if (!placeholder_.active) return;
  if (!on_screen_ || on_screen_->destroyed) {  // the game destroyed the ad under the placeholder
    on_screen_.reset();
    placeholder_ = {};
    return;
  }
  // With a 5 second countdown shown at 10, time 12 leaves 3 seconds and time 15 or later leaves 0.
  placeholder_.secondsLeft = std::max(0.0, settings_.countdownSeconds - (now - shown_at_));
  if (placeholder_.secondsLeft > 0) return;
  placeholder_.canClose = true;
  // The countdown stays at 0 on later calls until the ad is closed; rewardPaid keeps those calls
  // from paying again.
  if (placeholder_.format == AdFormat::Rewarded && !placeholder_.rewardPaid) {
    placeholder_.rewardPaid = true;
    Post(on_screen_, AdEventKind::EarnedReward, {}, Reward{"Reward", 1});
  }
}

}  // namespace engine::ads
