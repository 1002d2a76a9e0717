#pragma once
// Banner sizes in density-independent units (dp; pixels = dp × dpi / 160).
namespace engine::ads {

struct AdSize {
  int width = 320;
  int height = 50;

  static AdSize Banner() { return {320, 50}; }

  // The anchored adaptive banner for a full-width slot: its height follows
  // the width (the 320×50 aspect), never below 50 dp nor above 90 dp, and in
  // a short screen (landscape) never above 15 % of the screen height.
  static AdSize AnchoredAdaptive(int width_dp, int screen_height_dp);
  // The same for the current screen and orientation of the running engine.
  static AdSize CurrentOrientationAnchoredAdaptiveBannerAdSizeWithWidth(int width_dp);

  friend bool operator==(const AdSize&, const AdSize&) = default;
};

}  // namespace engine::ads
