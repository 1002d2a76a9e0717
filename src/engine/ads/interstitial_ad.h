#pragma once
// A full-screen ad shown at a break in play. One load, one show: once shown
// it is no longer loaded, and a new one must be made for the next break.
#include "engine/ads/ad_object.h"

namespace engine::ads {

class InterstitialAd : public AdObject {
 public:
  explicit InterstitialAd(std::string unit_id);

  // Does nothing unless loaded. A show the backend cannot make (another ad
  // on screen) raises OnAdFailedToShow, so a caller waiting for the close
  // is never left waiting.
  void Show();

  engine::Event<> OnAdLeavingApplication;
  engine::Event<AdErrorEventArgs> OnAdFailedToShow;

 private:
  void DeliverOwn(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) override;
};

}  // namespace engine::ads
