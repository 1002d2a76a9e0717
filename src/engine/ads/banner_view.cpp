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

void BannerView::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward&) {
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
    case AdEventKind::EarnedReward:
      break;
  }
}

}  // namespace engine::ads
