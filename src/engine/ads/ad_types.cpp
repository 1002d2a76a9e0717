/*
 * Turns an ad format into a fixed lowercase word, or "unknown" for a value outside the enum.
 */
#include "engine/ads/ad_types.h"

namespace engine::ads {

const char* ToString(AdFormat format) {
  switch (format) {
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    case AdFormat::Rewarded:
      return "rewarded";
  }
  return "unknown";
}

}  // namespace engine::ads
