#pragma once
// The AdMob provider behind AdsControl, on the game's ads SDK layer.
//
// Its switches, unit ids and interstitial pacing come from the stored
// remote-configuration record, read once in Init (CheckID). Pacing runs on
// game time since start. Every SDK event arrives from the SDK's once-a-frame
// pump, never inside one of the calls below.
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/ad_request.h"
#include "engine/ads/banner_view.h"
#include "engine/ads/interstitial_ad.h"
#include "engine/ads/rewarded_ad.h"
#include "engine/callback.h"
#include "game/data/ad_unit_settings.h"
#include "game/services/admob_app_settings.h"
#include "game/services/i_ads.h"

namespace tombeck {

class Admob : public IAds {
 public:
  Admob();
  ~Admob() override;

  void Init(bool isRemoveAds, engine::Callback callback) override;
  void Show_Interstitial(engine::Callback actionCallback) override;
  void Show_Banner_OnGame() override;
  void Func_Show_Reward(engine::Callback actionCallBack, engine::Callback actionFail) override;
  void Hide_Banner_OnGame() override;
  bool IsInterReady() override;
  bool IsRewardReady() override;
  float Return_Height_Banner_OnGame() override;

  void CheckID();
  engine::ads::AdRequest CreateAdRequest() const;
  void RequestBanner();
  void RequestInterstitial();
  void Request_Reward_Reward();

  std::string IOS_App_Id = TOMBECK_IOS_ADMOB_APP_ID;
  std::string IOS_App_Banner = TOMBECK_IOS_ADMOB_BANNER_ID;
  std::string IOS_App_Inter = TOMBECK_IOS_ADMOB_INTER_ID;
  std::string IOS_App_Reward = TOMBECK_IOS_ADMOB_REWARD_ID;
  std::string Anroid_App_Id = TOMBECK_ADMOB_APP_ID;
  std::string Anroid_App_Banner = ad_unit_settings::kBanner;
  std::string Anroid_App_Inter = ad_unit_settings::kInterstitial;
  std::string Anroid_App_Reward = ad_unit_settings::kRewarded;
  std::unique_ptr<engine::ads::BannerView> m_bannerView;
  std::unique_ptr<engine::ads::InterstitialAd> m_interstitial;
  std::unique_ptr<engine::ads::RewardedAd> m_rewardedAd;
  float _timeShowInters = -1;
  float DefaultTimeShow = 30;
  engine::Callback m_actionCallBack;
  bool isRequestReward = false;
  bool isRemoveAds = false;
  bool isShowBanner = true;
  bool isShowInter = true;
  bool isShowReward = true;

 private:
  void SubscribeBanner(engine::ads::BannerView& banner);
  void SubscribeInterstitial(engine::ads::InterstitialAd& ad);
  void SubscribeRewarded(engine::ads::RewardedAd& ad);
  void HandleInterstitialClosed();
  // Runs the stored interstitial continuation once and forgets it.
  void FinishInterstitial();

  // A rewarded ad replaced while on screen (the next one loads as it opens)
  // stays alive here until it closes, so its reward still reaches the game.
  std::vector<std::unique_ptr<engine::ads::RewardedAd>> retiredRewarded_;
  // m_actionCallBack serves both full-screen kinds; while one is on screen
  // the other is not shown, so neither overwrites the other's pending action.
  bool interstitialOnScreen_ = false;
  bool rewardedOnScreen_ = false;
  // Guards the SDK's initialisation callback against a provider already gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tombeck
