#pragma once
// A full-screen ad the player chooses to watch for a reward. The reward event
// comes while the ad is on screen; closing it early pays nothing.
#include "engine/ads/ad_object.h"

namespace engine::ads {

class RewardedAd : public AdObject {
 public:
  explicit RewardedAd(std::string unit_id);

  // A show that cannot happen (not loaded, another ad on screen) raises OnAdFailedToShow.
  void Show();

  engine::Event<AdErrorEventArgs> OnAdFailedToShow;
  engine::Event<Reward> OnUserEarnedReward;

 private:
  void DeliverOwn(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) override;
};

}  // namespace engine::ads
