/*
 * Passes a loaded ad to the backend and raises its own events for a failed show and for leaving
 * the application.
 */
#include "engine/ads/interstitial_ad.h"

#include <utility>

namespace engine::ads {

InterstitialAd::InterstitialAd(std::string unit_id)
    : AdObject(AdFormat::Interstitial, std::move(unit_id), AdSize{}, AdPosition::Center) {}

void InterstitialAd::Show() {
  // Unlike RewardedAd, an unloaded ad raises no failure event.
  if (IsLoaded()) backend_->Show(slot_);
}

void InterstitialAd::DeliverOwn(AdEventKind kind, const AdErrorEventArgs& error, const Reward&) {
  if (kind == AdEventKind::LeftApplication) OnAdLeavingApplication.Invoke();
  if (kind == AdEventKind::FailedToShow) OnAdFailedToShow.Invoke(error);
}

}  // namespace engine::ads
