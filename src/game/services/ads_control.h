#pragma once
// The ads facade the screens and the boot chain call. It owns the one
// provider (Admob) behind IAds and applies the remove-ads flag.
//
// Contract for every caller: the continuation given to Show_Interstitial runs
// exactly once. Before Init there is no provider: Show_Interstitial then runs
// its continuation at once and Func_Show_Reward its fail action, so a screen
// used before start-up finished never stalls.
#include <memory>

#include "engine/callback.h"
#include "game/frame/base/singleton.h"
#include "game/services/i_ads.h"

namespace tombeck {

class AdsControl : public Varnholt::Base::DesignPattern::SceneSingleton<AdsControl> {
 public:
  void Init(bool isRemoveAds, engine::Callback callback);
  void Show_Interstitial(engine::Callback actionCallback);
  void Show_Banner_OnGame();
  void Hide_Banner_OnGame();
  bool IsInterReady();
  bool IsRewardReady();
  float Return_Height_Banner_OnGame();
  void Func_Show_Reward(engine::Callback actionCallBack, engine::Callback actionFail);

  IAds* provider() const { return _ads.get(); }
  bool isRemoveAds() const { return _isRemoveAds; }

 protected:
  // Delivers the ads SDK's pending events once a frame.
  void Update() override;

 private:
  std::unique_ptr<IAds> _ads;
  bool _isRemoveAds = false;
};

}  // namespace tombeck
