#pragma once
// The small vocabulary of the game's mobile-ads layer, shaped after the
// AdMob SDK the game was designed for: formats, positions and event payloads.
// The ad objects' events are engine::Event (ad->OnAdLoaded.Add(handler)).
#include <string>

#include "engine/event.h"

namespace engine::ads {

enum class AdFormat { Banner, Interstitial, Rewarded };
const char* ToString(AdFormat format);

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };

struct AdErrorEventArgs {
  std::string Message;
};

struct Reward {
  std::string Type;
  double Amount = 0;
};

}  // namespace engine::ads
