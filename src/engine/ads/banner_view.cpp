/*
 * Implements the banner, whose Show, Hide and SetPosition only write to the shared slot and ask
 * nothing of the backend.
 */
#include "engine/ads/banner_view.h"

#include <utility>

namespace engine::ads {

BannerView::BannerView(std::string unit_id, AdSize size, AdPosition position)
    : AdObject(AdFormat::Banner, std::move(unit_id), size, position) {}

void BannerView::Show() {
  if (!slot_->destroyed) slot_->visible = true;
}
void BannerView::Hide() { slot_->visible = false; }
void BannerView::SetPosition(AdPosition position) { slot_->position = position; }

void BannerView::DeliverOwn(AdEventKind kind, const AdErrorEventArgs&, const Reward&) {
  // AdObject::Deliver has already handled the shared kinds; FailedToShow and EarnedReward are
  // dropped here.
  if (kind == AdEventKind::LeftApplication) OnAdLeavingApplication.Invoke();
}

}  // namespace engine::ads
