/*
 * Loads, shows and replaces banner, interstitial and rewarded ads, and returns control to the game
 * through callbacks. Init reads the configuration, then starts the SDK, whose completion requests
 * the banner and first interstitial unless ads are removed. A full-screen show stores the caller's
 * continuation in m_actionCallBack and raises an on-screen flag; the ad's later events run the one
 * and lower the other. Closing an interstitial requests the next, while a rewarded ad requests its
 * successor as soon as it opens.
 */
#include "game/services/admob.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/mobile_ads.h"
#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/time.h"
#include "game/data/data_api_controller.h"
#include "game/services/config_text.h"

namespace tombeck {

using engine::Debug;
using engine::ads::AdErrorEventArgs;
using engine::ads::AdRequest;

Admob::Admob() = default;

Admob::~Admob() { *alive_ = false; }

void Admob::Init(bool removeAds, engine::Callback callback) {
  // Has to run before the SDK callback can request ads, since the requests use the unit ids set
  // here.
  CheckID();
  isRemoveAds = removeAds;
  engine::ads::MobileAds::SetiOSAppPauseOnBackground(true);
  // The callback holds only a weak reference, so it does not prolong the flag's life and can tell
  // when this object has been destroyed.
  std::weak_ptr<bool> alive = alive_;
  engine::ads::MobileAds::Initialize([this, alive](const engine::ads::InitializationStatus&) {
    if (alive.expired()) return;
    if (!isRemoveAds) {
      RequestBanner();
      RequestInterstitial();
    }
  });
  // Runs without waiting for the SDK to finish initialising, so the caller must not assume that an
  // ad is loaded.
  engine::Call(callback);
}

// If the controller or its record is absent, the ids, switches and pacing keep their defaults.
void Admob::CheckID() {
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  const std::shared_ptr<AppInfor> info = api->GetAppInfo();
  if (!info) return;
  Anroid_App_Banner = info->admob_banner;
  Anroid_App_Inter = info->admob_inter;
  Anroid_App_Reward = info->admob_reward;
  isShowBanner = config_text::IsOn(info->admob_show_banner);
  isShowInter = config_text::IsOn(info->admob_show_inter);
  isShowReward = config_text::IsOn(info->admob_show_reward);
  // A start value of "0" stores -1, which lets the first interstitial show at once; any other
  // value starts the delay from now.
  _timeShowInters = config_text::Trim(info->inter_start) == "0" ? -1.0f : engine::Time::time();
  DefaultTimeShow = config_text::ParseDecimal(info->inter_delay).value_or(30.0f);
}

AdRequest Admob::CreateAdRequest() const {
  return AdRequest::Builder()
      .AddTestDevice("5.4.0")
      .AddTestDevice("0123456789ABCDEF0123456789ABCDEF")
      .AddKeyword("game")
      .SetGender(engine::ads::Gender::Male)
      .SetBirthday({1985, 1, 1})
      .TagForChildDirectedTreatment(false)
      .AddExtra("color_bg", "9B30FF")
      .Build();
}

// ---------------------------------------------------------------- banner

void Admob::RequestBanner() {
  // The banner is created once and then reused; later calls change nothing.
  if (m_bannerView) return;
  m_bannerView = std::make_unique<engine::ads::BannerView>(Anroid_App_Banner, engine::ads::AdSize::Banner(),
                                                           engine::ads::AdPosition::TopRight);
  SubscribeBanner(*m_bannerView);
  m_bannerView->LoadAd(CreateAdRequest());
  // Stays hidden until Show_Banner_OnGame asks for it, so loading never puts it on screen by
  // itself.
  m_bannerView->Hide();
}

void Admob::SubscribeBanner(engine::ads::BannerView& banner) {
  banner.OnAdLoaded.Add([] { Debug::Log("HandleAdLoaded event received"); });
  banner.OnAdFailedToLoad.Add([](const AdErrorEventArgs& e) {
    Debug::Log("HandleFailedToReceiveAd event received with message: " + e.Message);
  });
  banner.OnAdOpening.Add([] { Debug::Log("HandleAdOpened event received"); });
  banner.OnAdClosed.Add([] { Debug::Log("HandleAdClosed event received"); });
  banner.OnAdLeavingApplication.Add([] { Debug::Log("HandleAdLeftApplication event received"); });
}

void Admob::Show_Banner_OnGame() {
  if (m_bannerView && isShowBanner) {
    m_bannerView->SetPosition(engine::ads::AdPosition::TopRight);
    m_bannerView->Show();
  }
}

void Admob::Hide_Banner_OnGame() {
  if (m_bannerView) m_bannerView->Hide();
}

// Gives a height in pixels with a margin of 55 added, or a fixed 50 when ads are removed. The
// density conversion uses 160 dots per inch as one pixel per dp: 1080 pixels at 480 dpi are 360
// dp, and a 50 dp banner would give 150 + 55 = 205.
float Admob::Return_Height_Banner_OnGame() {
  if (isRemoveAds) return 50;
  const float dpi = engine::ads::MobileAds::ScreenDpi();
  const int width_dp = static_cast<int>(std::lround(engine::Screen::width() * 160.0 / dpi));
  const auto size = engine::ads::AdSize::CurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(width_dp);
  return size.height * dpi / 160.0f + 55.0f;
}

// ---------------------------------------------------------------- interstitial

void Admob::RequestInterstitial() {
  if (m_interstitial) {
    // A loaded ad is kept for the next show; one that is not loaded is discarded and requested
    // afresh.
    if (m_interstitial->IsLoaded()) return;
    m_interstitial->Destroy();
    m_interstitial.reset();
  }
  m_interstitial = std::make_unique<engine::ads::InterstitialAd>(Anroid_App_Inter);
  SubscribeInterstitial(*m_interstitial);
  m_interstitial->LoadAd(CreateAdRequest());
}

void Admob::SubscribeInterstitial(engine::ads::InterstitialAd& ad) {
  ad.OnAdLoaded.Add([] { Debug::Log("HandleInterstitialLoaded event received"); });
  ad.OnAdFailedToLoad.Add([](const AdErrorEventArgs& e) {
    Debug::Log("HandleInterstitialFailedToLoad event received with message: " + e.Message);
  });
  ad.OnAdOpening.Add([] { Debug::Log("HandleInterstitialOpened event received"); });
  ad.OnAdClosed.Add([this] { HandleInterstitialClosed(); });
  ad.OnAdLeavingApplication.Add([] { Debug::Log("HandleInterstitialLeftApplication event received"); });
  // Not an AdMob event of the original design: without it a show that cannot
  // happen would leave the caller's continuation waiting for ever.
  ad.OnAdFailedToShow.Add([this](const AdErrorEventArgs& e) {
    Debug::Log("HandleInterstitialFailedToShow event received with message: " + e.Message);
    FinishInterstitial();
    RequestInterstitial();
  });
}

bool Admob::IsInterReady() { return m_interstitial && m_interstitial->IsLoaded(); }

bool Admob::IsRewardReady() {
  return isShowReward && m_rewardedAd && m_rewardedAd->IsLoaded() && !interstitialOnScreen_ && !rewardedOnScreen_;
}

// Runs the continuation exactly one way: at once when no ad is shown, or from FinishInterstitial
// after the ad closes or fails to show. Callers can therefore put their next step in it regardless
// of the outcome.
void Admob::Show_Interstitial(engine::Callback actionCallback) {
  const float now = engine::Time::time();
  // A negative time means no wait. Otherwise the delay must have fully passed: with a last time of
  // 100 and a delay of 30, a call at 130 is still refused and one at 130.5 is permitted.
  const bool permitted = isShowInter && (_timeShowInters < 0 || _timeShowInters < now - DefaultTimeShow);
  if (permitted) {
    _timeShowInters = now;
    if (IsInterReady() && !rewardedOnScreen_ && !interstitialOnScreen_) {
      m_actionCallBack = std::move(actionCallback);
      // Raised at the call rather than on the opening event, which arrives later, so a second show
      // request in between is refused.
      interstitialOnScreen_ = true;
      m_interstitial->Show();
      return;
    }
  }
  engine::Call(actionCallback);
}

void Admob::FinishInterstitial() {
  interstitialOnScreen_ = false;
  // Taken out before it runs: the continuation may itself ask for the next interstitial.
  engine::Callback action = std::move(m_actionCallBack);
  // A moved-from callback is not guaranteed to be empty, so it is cleared explicitly to keep the
  // action from running twice.
  m_actionCallBack = nullptr;
  engine::Call(action);
}

void Admob::HandleInterstitialClosed() {
  // The game continues first and the next ad is requested afterwards.
  FinishInterstitial();
  RequestInterstitial();
  Debug::Log("HandleInterstitialClosed event received");
}

// ---------------------------------------------------------------- rewarded

void Admob::Func_Show_Reward(engine::Callback actionCallBack, engine::Callback actionFail) {
  const bool loaded = m_rewardedAd && m_rewardedAd->IsLoaded();
  if (loaded && isShowReward && !interstitialOnScreen_ && !rewardedOnScreen_) {
    m_actionCallBack = std::move(actionCallBack);
    rewardedOnScreen_ = true;
    m_rewardedAd->Show();
    return;
  }
  engine::Call(actionFail);
  // Requests an ad only if none was loaded; a refusal caused by the switch or another ad on screen
  // keeps the loaded one.
  if (!loaded) Request_Reward_Reward();
}

void Admob::Request_Reward_Reward() {
  // The flag stays set after a successful load and is cleared only when the ad opens, fails to
  // load or fails to show, so a waiting ad is not replaced.
  if (isRequestReward) return;
  isRequestReward = true;
  // Clears out retired ads that are no longer visible before the current one joins them, so the ad
  // whose event may be running this request is not destroyed by it.
  std::erase_if(retiredRewarded_, [](const auto& ad) { return !ad->slot().visible; });
  if (m_rewardedAd) retiredRewarded_.push_back(std::move(m_rewardedAd));
  m_rewardedAd = std::make_unique<engine::ads::RewardedAd>(Anroid_App_Reward);
  SubscribeRewarded(*m_rewardedAd);
  m_rewardedAd->LoadAd(AdRequest{});
}

void Admob::SubscribeRewarded(engine::ads::RewardedAd& ad) {
  ad.OnAdLoaded.Add([] {});
  ad.OnAdFailedToLoad.Add([this](const AdErrorEventArgs&) { isRequestReward = false; });
  ad.OnAdOpening.Add([this] {
    // Must be cleared first, or the request on the next line would return at once.
    isRequestReward = false;
    Request_Reward_Reward();
  });
  ad.OnAdFailedToShow.Add([this](const AdErrorEventArgs&) {
    rewardedOnScreen_ = false;
    isRequestReward = false;
    Request_Reward_Reward();
  });
  // Reads the stored action when the reward arrives, so it works the same for an ad already moved
  // to the retired list.
  ad.OnUserEarnedReward.Add([this](const engine::ads::Reward&) { engine::Call(m_actionCallBack); });
  ad.OnAdClosed.Add([this] { rewardedOnScreen_ = false; });
}

}  // namespace tombeck
