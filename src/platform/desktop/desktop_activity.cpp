/*
 * Finds programs in the PATH folders and starts them as child processes. Listing and lookup walk
 * the folders in the same order, so the first folder holding a name wins in both. A lookup yields
 * an intent carrying the program's full path, which the activity spawns without waiting. Child ids
 * stay in a list that is swept at each start and at destruction.
 */
#include "platform/desktop/desktop_activity.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

extern char** environ;

namespace engine::platform_bridge {
namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
  // stat follows links, so a link to a program counts; S_ISREG keeps out folders, which carry the
  // execute bit too.
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

bool IsPlainName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

DesktopPackageManager::DesktopPackageManager(DesktopBridgeOptions options) : options_(std::move(options)) {}

std::vector<std::string> DesktopPackageManager::Folders() const {
  std::string list = options_.pathList;
  if (list.empty())
    if (const char* env = std::getenv("PATH")) list = env;
  std::vector<std::string> folders;
  std::size_t start = 0;
  while (start <= list.size()) {
    // A missing ':' gives npos, cut to the list's size, so the last entry is taken too: "/a::/b"
    // gives "/a" (0 to 2), skips 3, gives "/b" (4 to 6), and start 7 ends the loop.
    const std::size_t end = std::min(list.find(':', start), list.size());
    // An empty entry means the current folder to a shell; a game has no business running from there.
    if (end > start) folders.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return folders;
}

std::vector<PackageInfo> DesktopPackageManager::GetInstalledPackages(int /*flags*/) const {
  std::vector<PackageInfo> out;
  std::set<std::string> seen;
  if (!options_.ownPackage.empty() && seen.insert(options_.ownPackage).second) out.push_back({options_.ownPackage});
  for (const std::string& folder : Folders()) {
    std::error_code ec;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (IsExecutableFile(entry.path())) names.push_back(name);
    }
    // Directory order is unspecified; sorting within each folder keeps the result stable while
    // PATH order still decides between folders.
    std::sort(names.begin(), names.end());
    for (auto& name : names)
      if (seen.insert(name).second) out.push_back({std::move(name)});
  }
  return out;
}

std::optional<Intent> DesktopPackageManager::GetLaunchIntentForPackage(const std::string& package) const {
  // The empty target makes StartActivity return without spawning a second copy.
  if (!options_.ownPackage.empty() && package == options_.ownPackage) return Intent{package, {}};
  if (!IsPlainName(package)) return std::nullopt;
  for (const std::string& folder : Folders()) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / package;
    if (IsExecutableFile(candidate)) return Intent{package, candidate.string()};
  }
  return std::nullopt;
}

DesktopActivity::DesktopActivity(DesktopBridgeOptions options) : packages_(std::move(options)) {}

DesktopActivity::~DesktopActivity() { ReapChildren(); }

void DesktopActivity::StartActivity(const Intent& intent) {
  ReapChildren();
  if (intent.target.empty()) return;
  char* argv[] = {const_cast<char*>(intent.target.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, intent.target.c_str(), nullptr, nullptr, argv, environ);
  // posix_spawn returns the error number itself, so errno is not consulted.
  if (rc != 0) throw BridgeError("cannot start " + intent.target + ": " + std::strerror(rc));
  children_.push_back(pid);
}

void DesktopActivity::ReapChildren() {
  // waitpid gives 0 only for a child still running, which stays listed; a finished one, or an
  // error, drops the id.
  std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace engine::platform_bridge
