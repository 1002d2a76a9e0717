/*
 * Passes ad requests on to the provider that Init creates, and answers them itself while there is
 * none. The remove-ads flag is applied here for interstitials and for showing banners, so those
 * requests never reach the provider when it is set; rewarded ads do not consult it.
 */
#include "game/services/ads_control.h"

#include "engine/ads/mobile_ads.h"
#include "engine/time.h"
#include "game/services/admob.h"

namespace tombeck {

void AdsControl::Init(bool isRemoveAds, engine::Callback callback) {
  _isRemoveAds = isRemoveAds;
  // A second Init destroys the previous provider and starts again with a new one.
  _ads = std::make_unique<Admob>();
  _ads->Init(isRemoveAds, std::move(callback));
}

void AdsControl::Show_Interstitial(engine::Callback actionCallback) {
  if (_isRemoveAds || !_ads) {
    engine::Call(actionCallback);
    return;
  }
  _ads->Show_Interstitial(std::move(actionCallback));
}

void AdsControl::Show_Banner_OnGame() {
  if (_isRemoveAds || !_ads) return;
  _ads->Show_Banner_OnGame();
}

// Hiding ignores the remove-ads flag, so a banner can still be taken down after the flag is set.
void AdsControl::Hide_Banner_OnGame() {
  if (_ads) _ads->Hide_Banner_OnGame();
}

bool AdsControl::IsInterReady() { return _ads && _ads->IsInterReady(); }

bool AdsControl::IsRewardReady() { return _ads && _ads->IsRewardReady(); }

float AdsControl::Return_Height_Banner_OnGame() { return _ads ? _ads->Return_Height_Banner_OnGame() : 0.0f; }

void AdsControl::Func_Show_Reward(engine::Callback actionCallBack, engine::Callback actionFail) {
  if (!_ads) {
    engine::Call(actionFail);
    return;
  }
  _ads->Func_Show_Reward(std::move(actionCallBack), std::move(actionFail));
}

void AdsControl::Update() { engine::ads::MobileAds::Update(engine::Time::State().unscaledTime); }

}  // namespace tombeck
