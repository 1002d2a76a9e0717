/*
 * Forwards static calls to one process-wide backend, which Current() owns and SetBackend replaces.
 */
#include "engine/ads/mobile_ads.h"

#include "engine/ads/headless_ads_backend.h"

namespace engine::ads {
namespace {
// Built on first use, and returned by reference so that SetBackend can assign to it.
std::shared_ptr<AdBackend>& Current() {
  static std::shared_ptr<AdBackend> backend = std::make_shared<HeadlessAdsBackend>();
  return backend;
}
}  // namespace

void MobileAds::Initialize(std::function<void(const InitializationStatus&)> done) {
  // The wrapper gives the backend a callable even when `done` is empty.
  Current()->Initialize([done = std::move(done)] {
    if (done) done(InitializationStatus{});
  });
}

bool MobileAds::IsInitialized() { return Current()->isInitialized(); }
void MobileAds::SetiOSAppPauseOnBackground(bool pause) { Current()->pauseOnBackground = pause; }
bool MobileAds::iOSAppPauseOnBackground() { return Current()->pauseOnBackground; }
float MobileAds::ScreenDpi() { return Current()->ScreenDpi(); }

void MobileAds::SetBackend(std::shared_ptr<AdBackend> backend) {
  // Null installs a new headless backend, so Current() is never null and its callers need no
  // check.
  Current() = backend ? std::move(backend) : std::make_shared<HeadlessAdsBackend>();
}

const std::shared_ptr<AdBackend>& MobileAds::Backend() { return Current(); }

void MobileAds::Update(double now) { Current()->Update(now); }

}  // namespace engine::ads
