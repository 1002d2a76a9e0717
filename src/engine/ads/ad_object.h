#pragma once
// Base of the three ad objects (BannerView, InterstitialAd, RewardedAd): one
// slot on the backend that was current when the object was made.
#include <memory>
#include <string>

#include "engine/ads/ad_backend.h"

namespace engine::ads {

class AdObject {
 public:
  virtual ~AdObject();
  AdObject(const AdObject&) = delete;
  AdObject& operator=(const AdObject&) = delete;

  const std::string& unitId() const { return slot_->unitId; }
  bool IsLoaded() const { return slot_->loaded && !slot_->destroyed; }
  void LoadAd(const AdRequest& request);
  // No events reach this object afterwards; the backend forgets it.
  void Destroy();
  bool isDestroyed() const { return slot_->destroyed; }
  const AdSlot& slot() const { return *slot_; }

  // What every format raises; each adds its own events.
  engine::Event<> OnAdLoaded;
  engine::Event<AdErrorEventArgs> OnAdFailedToLoad;
  engine::Event<> OnAdOpening;
  engine::Event<> OnAdClosed;

 protected:
  AdObject(AdFormat format, std::string unit_id, AdSize size, AdPosition position);

 private:
  friend class AdBackend;
  // Raises the shared events here and hands the other kinds to DeliverOwn.
  void Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward);
  // A kind the format does not raise is dropped.
  virtual void DeliverOwn(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) = 0;

 protected:
  std::shared_ptr<AdBackend> backend_;
  std::shared_ptr<AdSlot> slot_;
};

}  // namespace engine::ads
