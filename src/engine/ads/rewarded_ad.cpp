#include "engine/ads/rewarded_ad.h"

#include <utility>

namespace engine::ads {

RewardedAd::RewardedAd(std::string unit_id)
    : AdObject(AdFormat::Rewarded, std::move(unit_id), AdSize{}, AdPosition::Center) {}

void RewardedAd::Show() {
  if (!slot_->destroyed) backend_->Show(slot_);
}

void RewardedAd::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) {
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
    case AdEventKind::FailedToShow:
      OnAdFailedToShow.Invoke(error);
      break;
    case AdEventKind::EarnedReward:
      OnUserEarnedReward.Invoke(reward);
      break;
    case AdEventKind::Closed:
      OnAdClosed.Invoke();
      break;
    case AdEventKind::LeftApplication:
      break;
  }
}

}  // namespace engine::ads
