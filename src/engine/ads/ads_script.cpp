/*
 * Turns script words into calls on the headless backend: RunAdsCommand matches the words and picks
 * a function, which looks up the backend and reports failure as text.
 */
#include "engine/ads/ads_script.h"

#include "engine/ads/headless_ads_backend.h"
#include "engine/ads/mobile_ads.h"

namespace engine::ads {
namespace {
// Null when the current backend is of another type. The cast is repeated on each call because
// SetBackend can replace the backend, so the pointer must not be kept.
HeadlessAdsBackend* Headless() { return dynamic_cast<HeadlessAdsBackend*>(MobileAds::Backend().get()); }
const char* kNotHeadless = "ads: the ads backend is not the headless one";
}  // namespace

std::string AdsFill(bool on) {
  auto* backend = Headless();
  if (!backend) return kNotHeadless;
  backend->SetFill(on);
  return {};
}

std::string AdsClose() {
  auto* backend = Headless();
  if (!backend) return kNotHeadless;
  return backend->Close() ? std::string() : "ads close: no ad is on screen";
}

std::string AdsReward() {
  auto* backend = Headless();
  if (!backend) return kNotHeadless;
  return backend->Reward() ? std::string() : "ads reward: no rewarded ad is on screen";
}

std::string RunAdsCommand(const std::vector<std::string>& args) {
  // Word counts must match exactly: {"close", "now"} falls through to the error, which echoes "ads
  // close now".
  if (args.size() == 2 && args[0] == "fill" && (args[1] == "on" || args[1] == "off")) return AdsFill(args[1] == "on");
  if (args.size() == 1 && args[0] == "close") return AdsClose();
  if (args.size() == 1 && args[0] == "reward") return AdsReward();
  std::string line = "ads";
  for (const auto& a : args) line += " " + a;
  return "unknown ads command \"" + line + "\" (expected: ads fill on|off, ads close, ads reward)";
}

}  // namespace engine::ads
