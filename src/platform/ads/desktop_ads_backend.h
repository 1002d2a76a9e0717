#pragma once
// The ads backend (engine/ads/ad_backend.h) of desktop and browser play,
// hosts without an ad network's SDK: no network, a simulated ad network.
//
// A load succeeds after `loadDelaySeconds` with probability `fillRate` (a
// seeded draw, so a given seed plays the same). A shown full-screen ad is a
// placeholder the renderer draws from Placeholder(): the ad's kind, a
// countdown, and a close button. An interstitial offers its close button once
// the countdown is over; a rewarded ad can be closed at any time and pays when
// its countdown reaches zero. Visible banners are listed for the renderer too.
//
// Nothing here draws or reads input: the host draws the state and calls
// PressClose when the player hits the button (CloseButtonRect says where).
#include <cstdint>
#include <random>
#include <vector>

#include "engine/ads/ad_backend.h"

namespace engine::ads {

struct DesktopAdsSettings {
  double fillRate = 0.9;
  double loadDelaySeconds = 1.0;
  double countdownSeconds = 5.0;
  float dpi = 160;
  std::uint32_t seed = 1;
};

struct AdPlaceholder {
  bool active = false;
  AdFormat format = AdFormat::Interstitial;
  std::string unitId;
  double secondsLeft = 0;  // of the countdown
  bool canClose = false;
  bool rewardPaid = false;
};

// Where the close button sits, in fractions of the screen (x, y from the top-left).
struct ScreenRect {
  float x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const { return px >= x && px <= x + width && py >= y && py <= y + height; }
};

struct BannerState {
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
};

class DesktopAdsBackend : public AdBackend {
 public:
  explicit DesktopAdsBackend(DesktopAdsSettings settings = {});

  void Initialize(Callback done) override;
  void Load(const std::shared_ptr<AdSlot>& slot, const AdRequest& request) override;
  void Show(const std::shared_ptr<AdSlot>& slot) override;
  float ScreenDpi() const override { return settings_.dpi; }

  const AdPlaceholder& Placeholder() const { return placeholder_; }
  static ScreenRect CloseButtonRect() { return {0.90f, 0.02f, 0.08f, 0.08f}; }
  // The player hit the close button; false when it is not offered (yet).
  bool PressClose();
  std::vector<BannerState> VisibleBanners() const;
  const DesktopAdsSettings& settings() const { return settings_; }

 protected:
  void Advance(double now) override;

 private:
  struct PendingLoad {
    std::shared_ptr<AdSlot> slot;
    double due;
  };
  DesktopAdsSettings settings_;
  std::mt19937 rng_;
  std::vector<PendingLoad> pending_;
  std::shared_ptr<AdSlot> on_screen_;
  double shown_at_ = 0;
  AdPlaceholder placeholder_;
};

}  // namespace engine::ads
