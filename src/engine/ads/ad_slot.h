#pragma once
// What a backend knows of one ad object. Shared between the ad object and its
// backend, so an event that arrives after the ad was destroyed finds
// `destroyed` set and is dropped instead of reaching freed memory.
#include <cstdint>
#include <string>

#include "engine/ads/ad_size.h"
#include "engine/ads/ad_types.h"

namespace engine::ads {

class AdObject;

enum class AdEventKind { Loaded, FailedToLoad, Opening, Closed, FailedToShow, EarnedReward, LeftApplication };

struct AdSlot {
  std::uint64_t id = 0;
  AdFormat format = AdFormat::Banner;
  std::string unitId;
  AdSize size;
  AdPosition position = AdPosition::Top;
  bool loaded = false;
  bool visible = false;  // a banner shown, or a full-screen ad on screen
  bool destroyed = false;
  AdObject* owner = nullptr;
};

}  // namespace engine::ads
