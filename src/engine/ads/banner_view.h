#pragma once
// A banner: made for a unit id, a size and a position, loaded, then shown or
// hidden at will. Whether it is on screen is state a renderer reads
// (slot().visible); banners raise no full-screen events of their own.
#include "engine/ads/ad_object.h"

namespace engine::ads {

class BannerView : public AdObject {
 public:
  BannerView(std::string unit_id, AdSize size, AdPosition position);

  void Show();
  void Hide();
  void SetPosition(AdPosition position);
  AdPosition position() const { return slot_->position; }
  AdSize size() const { return slot_->size; }
  bool isVisible() const { return slot_->visible; }

  engine::Event<> OnAdLeavingApplication;

 private:
  void DeliverOwn(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) override;
};

}  // namespace engine::ads
