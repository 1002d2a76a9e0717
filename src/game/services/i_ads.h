#pragma once
// The ad provider behind AdsControl. Every callback may be empty; providers
// skip empty ones.
#include "engine/callback.h"

namespace tombeck {

class IAds {
 public:
  virtual ~IAds() = default;

  virtual void Init(bool isRemoveAds, engine::Callback callback) = 0;
  // Runs actionCallback exactly once: at once when no interstitial is shown,
  // after the ad has closed when one is.
  virtual void Show_Interstitial(engine::Callback actionCallback) = 0;
  virtual void Show_Banner_OnGame() = 0;
  virtual void Func_Show_Reward(engine::Callback actionCallBack, engine::Callback actionFail) = 0;
  virtual void Hide_Banner_OnGame() = 0;
  virtual bool IsInterReady() = 0;
  // A rewarded ad is loaded and may be shown now.
  virtual bool IsRewardReady() = 0;
  virtual float Return_Height_Banner_OnGame() = 0;
};

}  // namespace tombeck
