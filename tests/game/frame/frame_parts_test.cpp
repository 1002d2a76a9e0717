// frame/ is two parts: base/ (the singleton bases, observer and pool) that
// every folder of the game stands on, and boot/ (the start-up chain and scene
// loading) that stands on config/, data/ and services/. An include from one
// part up into the other would make the folders loop through frame/ again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "file: include" for every quoted include under `folder` that starts with
// one of `refused`.
std::vector<std::string> IncludesOf(const fs::path& folder, const std::vector<std::string>& refused) {
  static const std::regex include_line(R"re(^\s*#\s*include\s+"([^"]+)")re");
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path());
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, m, include_line)) continue;
      for (const std::string& prefix : refused)
        if (m[1].str().rfind(prefix, 0) == 0)
          found.push_back(fs::relative(entry.path(), TOMBECK_SOURCE_DIR).string() + ": " + m[1].str());
    }
  }
  return found;
}

TEST(FramePartsTest, NeitherPartIncludesItsWayUp) {
  const fs::path src = fs::path(TOMBECK_SOURCE_DIR) / "src";
  const std::vector<std::string> above_base = {"game/frame/boot/", "game/data/", "game/config/", "game/services/",
                                               "game/building/",   "game/ui/",   "game/input/",  "game/world/",
                                               "voxel/",           "platform/",  "app/"};
  struct Case {
    const char* folder;
    std::vector<std::string> refused;
  };
  const Case cases[] = {
      {"game/frame/base", above_base},
      // Below the boot chain: what it brings up must not need it.
      {"engine", {"game/"}},
      {"voxel", {"game/"}},
      {"game/data", {"game/frame/boot/"}},
      {"game/config", {"game/frame/boot/"}},
      {"game/services", {"game/frame/boot/"}},
      {"game/world", {"game/frame/boot/"}},
      {"game/frame/boot", {"game/ui/", "game/building/", "game/input/", "platform/", "app/"}},
  };
  for (const Case& c : cases) EXPECT_EQ(IncludesOf(src / c.folder, c.refused), std::vector<std::string>{}) << c.folder;
}

}  // namespace
