#include "engine/ads/interstitial_ad.h"

#include <utility>

namespace engine::ads {

InterstitialAd::InterstitialAd(std::string unit_id)
    : AdObject(AdFormat::Interstitial, std::move(unit_id), AdSize{}, AdPosition::Center) {}

void InterstitialAd::Show() {
  if (IsLoaded()) backend_->Show(slot_);
}

void InterstitialAd::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward&) {
  switch (kind) {
    case AdEventKind::Loaded:
      OnAdLoaded.Invoke();
      break;
    case AdEventKind::FailedToLoad:
      OnAdFailedToLoad.Invoke(error);
      break;
    case AdEventKind::Opening:
      OnAdOpening.Invoke();
      break;
    case AdEventKind::Closed:
      OnAdClosed.Invoke();
      break;
    case AdEventKind::LeftApplication:
      OnAdLeavingApplication.Invoke();
      break;
    case AdEventKind::FailedToShow:
      OnAdFailedToShow.Invoke(error);
      break;
    case AdEventKind::EarnedReward:
      break;
  }
}

}  // namespace engine::ads
