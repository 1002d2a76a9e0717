/*
 * Ties an ad object to its backend slot: the constructor makes the object the slot's owner, events
 * come back through Deliver, and Destroy cuts the link.
 */
#include "engine/ads/ad_object.h"

#include "engine/ads/mobile_ads.h"

namespace engine::ads {

AdObject::AdObject(AdFormat format, std::string unit_id, AdSize size, AdPosition position)
    : backend_(MobileAds::Backend()), slot_(backend_->NewSlot(format, std::move(unit_id), size, position)) {
  slot_->owner = this;
}

AdObject::~AdObject() { Destroy(); }

void AdObject::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) {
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
    default:
      DeliverOwn(kind, error, reward);
  }
}

void AdObject::LoadAd(const AdRequest& request) {
  if (slot_->destroyed) return;
  // Cleared before the request, so during a reload the previous ad no longer counts as loaded.
  slot_->loaded = false;
  backend_->Load(slot_, request);
}

void AdObject::Destroy() {
  slot_->destroyed = true;
  slot_->loaded = false;
  slot_->visible = false;
  // The slot can outlive this object, so the raw pointer must go. Running Destroy again from the
  // destructor changes nothing.
  slot_->owner = nullptr;
}

}  // namespace engine::ads
