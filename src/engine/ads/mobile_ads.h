#pragma once
// The ads layer's entry point: the current backend, initialisation and the
// once-a-frame pump. Until a host sets a backend the layer runs on a headless
// one with fill off, so every load fails as it would without network.
#include <functional>
#include <memory>

#include "engine/ads/ad_backend.h"

namespace engine::ads {

struct InitializationStatus {
  bool ready = true;
};

class MobileAds {
 public:
  static void Initialize(std::function<void(const InitializationStatus&)> done);
  static bool IsInitialized();
  static void SetiOSAppPauseOnBackground(bool pause);
  static bool iOSAppPauseOnBackground();
  static float ScreenDpi();

  // Ad objects keep the backend they were made on.
  static void SetBackend(std::shared_ptr<AdBackend> backend);
  static const std::shared_ptr<AdBackend>& Backend();

  // Delivers pending events. `now` is unscaled seconds (ads run while the game is paused).
  static void Update(double now);
};

}  // namespace engine::ads
