/*
 * Works out adaptive banner heights in dp, from given sizes or from the running screen.
 */
#include "engine/ads/ad_size.h"

#include <algorithm>
#include <cmath>

#include "engine/ads/mobile_ads.h"
#include "engine/application.h"

namespace engine::ads {

AdSize AdSize::AnchoredAdaptive(int width_dp, int screen_height_dp) {
  const int by_width = static_cast<int>(std::lround(width_dp * 50.0 / 320.0));
  // Kept at 50 or more because std::clamp needs its upper bound no lower than its lower one: a
  // height of 300 gives 45, raised to 50, while 360 gives 54.
  const int by_screen = std::max(50, static_cast<int>(std::lround(screen_height_dp * 0.15)));
  return {width_dp, std::clamp(by_width, 50, std::min(90, by_screen))};
}

AdSize AdSize::CurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width_dp) {
  const float dpi = MobileAds::ScreenDpi();
  const int screen_height_dp = static_cast<int>(std::lround(Screen::height() * 160.0 / dpi));
  return AnchoredAdaptive(width_dp, screen_height_dp);
}

}  // namespace engine::ads
