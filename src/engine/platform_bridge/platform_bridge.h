#pragma once
// The engine's bridge to the phone platform's classes, reduced to what the
// game asks of it: the current activity, its package manager (installed
// packages, launch intents) and starting an activity.
//
// Failures of the bridge are BridgeError; callers decide whether to fall back.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine::platform_bridge {

class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct PackageInfo {
  std::string packageName;
};

// What starting a package runs. `target` is platform-specific (on desktop the
// program's full path; empty for the running game itself).
struct Intent {
  std::string packageName;
  std::string target;
};

class PackageManager {
 public:
  virtual ~PackageManager() = default;
  virtual std::vector<PackageInfo> GetInstalledPackages(int flags) const = 0;
  // nullopt when the package has no launch intent (for one, when it is not installed).
  virtual std::optional<Intent> GetLaunchIntentForPackage(const std::string& package) const = 0;
};

class Activity {
 public:
  virtual ~Activity() = default;
  virtual PackageManager& GetPackageManager() = 0;
  virtual void StartActivity(const Intent& intent) = 0;
};

// The running game's activity: the one set here, else the running engine's
// (made by its host's back-ends: programs on the PATH on the desktop); null
// where there is neither.
std::shared_ptr<Activity> CurrentActivity();
void SetCurrentActivity(std::shared_ptr<Activity> activity);

}  // namespace engine::platform_bridge
