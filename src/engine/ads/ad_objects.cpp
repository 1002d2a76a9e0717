/*
 * Gives the three ad formats their behaviour on top of AdObject: each passes its format to the
 * base, decides when Show may go ahead, and turns event kinds into its public events. A banner's
 * Show and Hide only flip a flag in the slot, while the full-screen formats hand the slot to the
 * backend and learn the outcome later from events.
 */
#include "engine/ads/banner_view.h"
#include "engine/ads/interstitial_ad.h"
#include "engine/ads/rewarded_ad.h"

namespace engine::ads {

// ---------------------------------------------------------------- banner

BannerView::BannerView(std::string unit_id, AdSize size, AdPosition position)
    : AdObject(AdFormat::Banner, std::move(unit_id), size, position) {}

void BannerView::Show() {
  // The loaded flag is not checked, so a banner can be marked visible before its load finishes.
  if (!slot_->destroyed) slot_->visible = true;
}
void BannerView::Hide() { slot_->visible = false; }
void BannerView::SetPosition(AdPosition position) { slot_->position = position; }

void BannerView::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward&) {
  switch (kind) {
    case AdEventKind::Loaded: OnAdLoaded.Invoke(); break;
    case AdEventKind::FailedToLoad: OnAdFailedToLoad.Invoke(error); break;
    case AdEventKind::Opening: OnAdOpening.Invoke(); break;
    case AdEventKind::Closed: OnAdClosed.Invoke(); break;
    case AdEventKind::LeftApplication: OnAdLeavingApplication.Invoke(); break;
    // A banner makes no show request that could fail and pays no reward, so both kinds are
    // dropped.
    case AdEventKind::FailedToShow:
    case AdEventKind::EarnedReward: break;
  }
}

// ---------------------------------------------------------------- interstitial

InterstitialAd::InterstitialAd(std::string unit_id)
    : AdObject(AdFormat::Interstitial, std::move(unit_id), AdSize{}, AdPosition::Center) {}

void InterstitialAd::Show() {
  // An ad that is not loaded returns silently and raises no event, so a caller waiting for
  // OnAdClosed must check IsLoaded first.
  if (IsLoaded()) backend_->Show(slot_);
}

void InterstitialAd::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward&) {
  switch (kind) {
    case AdEventKind::Loaded: OnAdLoaded.Invoke(); break;
    case AdEventKind::FailedToLoad: OnAdFailedToLoad.Invoke(error); break;
    case AdEventKind::Opening: OnAdOpening.Invoke(); break;
    case AdEventKind::Closed: OnAdClosed.Invoke(); break;
    case AdEventKind::LeftApplication: OnAdLeavingApplication.Invoke(); break;
    case AdEventKind::FailedToShow: OnAdFailedToShow.Invoke(error); break;
    case AdEventKind::EarnedReward: break;
  }
}

// ---------------------------------------------------------------- rewarded

RewardedAd::RewardedAd(std::string unit_id)
    : AdObject(AdFormat::Rewarded, std::move(unit_id), AdSize{}, AdPosition::Center) {}

void RewardedAd::Show() {
  // Unlike the interstitial, an ad that is not loaded still goes to the backend, so the refusal
  // can come back as an event; only a destroyed one is ignored here.
  if (!slot_->destroyed) backend_->Show(slot_);
}

void RewardedAd::Deliver(AdEventKind kind, const AdErrorEventArgs& error, const Reward& reward) {
  switch (kind) {
    case AdEventKind::Loaded: OnAdLoaded.Invoke(); break;
    case AdEventKind::FailedToLoad: OnAdFailedToLoad.Invoke(error); break;
    case AdEventKind::Opening: OnAdOpening.Invoke(); break;
    case AdEventKind::FailedToShow: OnAdFailedToShow.Invoke(error); break;
    // The reward is separate from Closed, so a handler of OnAdClosed alone cannot tell whether it
    // was earned.
    case AdEventKind::EarnedReward: OnUserEarnedReward.Invoke(reward); break;
    case AdEventKind::Closed: OnAdClosed.Invoke(); break;
    case AdEventKind::LeftApplication: break;
  }
}

}  // namespace engine::ads
