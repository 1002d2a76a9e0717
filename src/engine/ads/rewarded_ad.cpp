/*
 * Passes a rewarded ad to the backend and raises events for failed shows and earned rewards.
 */
#include "engine/ads/rewarded_ad.h"

#include <utility>

namespace engine::ads {

RewardedAd::RewardedAd(std::string unit_id)
    : AdObject(AdFormat::Rewarded, std::move(unit_id), AdSize{}, AdPosition::Center) {}

void RewardedAd::Show() {
  // Loading is not checked here, so that the backend can answer an unloaded slot with
  // FailedToShow.
  if (!slot_->destroyed) backend_->Show(slot_);
}

void RewardedAd::DeliverOwn(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) {
  if (kind == AdEventKind::FailedToShow) OnAdFailedToShow.Invoke(error);
  if (kind == AdEventKind::EarnedReward) OnUserEarnedReward.Invoke(reward);
}

}  // namespace engine::ads
