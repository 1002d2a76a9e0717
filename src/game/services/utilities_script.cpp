/*
 * Looks up and launches other Android apps through the platform bridge, keeping no state between
 * calls. The two methods treat a missing activity differently: the query throws to its caller,
 * while the open call turns it into a visit to the store page.
 */
#include "game/services/utilities_script.h"

#include <exception>

#include "engine/application.h"
#include "engine/platform_bridge/platform_bridge.h"

namespace tombeck {

namespace bridge = engine::platform_bridge;

bool UtilitiesScript::Is_Installed_Application(const std::string& package) {
  const auto activity = bridge::CurrentActivity();
  if (!activity) throw bridge::BridgeError("there is no current activity");
  const auto packages = activity->GetPackageManager().GetInstalledPackages(0);
  const std::size_t n = packages.size();
  // Scans the whole installed list on each call, so the cost grows with the number of packages.
  for (std::size_t i = 0; i < n; ++i)
    if (packages[i].packageName == package) return true;
  return false;
}

void UtilitiesScript::Open_Other_Application(const std::string& package) {
  try {
    const auto activity = bridge::CurrentActivity();
    if (!activity) throw bridge::BridgeError("there is no current activity");
    const auto intent = activity->GetPackageManager().GetLaunchIntentForPackage(package);
    // Thrown to reach the catch below, so an app that cannot be launched is handled like a bridge
    // failure.
    if (!intent) throw bridge::BridgeError("no launch intent for " + package);
    activity->StartActivity(*intent);
  } catch (const std::exception&) {
    engine::Application::OpenURL(kStorePrefix + package);
  }
}

void UtilitiesScript::Review_Application(const std::string& /*idGame*/) {}

}  // namespace tombeck
