#pragma once
// The platform bridge on a desktop (engine/platform_bridge/platform_bridge.h):
// an "installed package" is a program of that exact name in one of the PATH
// folders (plus the game's own package), and starting it runs that program
// directly, without a shell and without arguments. Names with a '/' never match, so a name cannot reach outside
// the PATH folders.
#include <sys/types.h>
#include <string>
#include <vector>

#include "engine/platform_bridge/platform_bridge.h"

namespace engine::platform_bridge {

struct DesktopBridgeOptions {
  std::string pathList;    // ':'-separated folders; the PATH of the process when empty
  std::string ownPackage;  // the running game's package name, always installed
};

class DesktopPackageManager : public PackageManager {
 public:
  explicit DesktopPackageManager(DesktopBridgeOptions options);
  std::vector<PackageInfo> GetInstalledPackages(int flags) const override;
  std::optional<Intent> GetLaunchIntentForPackage(const std::string& package) const override;

 private:
  std::vector<std::string> Folders() const;
  DesktopBridgeOptions options_;
};

class DesktopActivity : public Activity {
 public:
  explicit DesktopActivity(DesktopBridgeOptions options = {});
  ~DesktopActivity() override;
  PackageManager& GetPackageManager() override { return packages_; }
  // Starts the program and does not wait for it; the game itself (empty target) is already running.
  void StartActivity(const Intent& intent) override;

 private:
  void ReapChildren();
  DesktopPackageManager packages_;
  std::vector<pid_t> children_;
};

}  // namespace engine::platform_bridge
