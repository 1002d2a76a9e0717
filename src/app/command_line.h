#pragma once
// The game's command line.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool help = false;
  bool version = false;
  bool fullscreen = false;
  bool headless = false;
  std::string dataDir;
  std::string script;
  std::string remoteConfigHost;
  std::string screenshotsDir;  // demo under a display: a screenshot per step
  std::optional<unsigned> seed;
  int width = 1280, height = 720;
};

class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

const char* UsageLine();
const char* HelpText();
// Throws UsageError naming the argument at fault.
Options ParseCommandLine(const std::vector<std::string>& args);

}  // namespace app
