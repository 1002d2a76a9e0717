#include "app/settings_file.h"

#include <sys/stat.h>
#include <sstream>

#include "engine/file_read.h"

namespace app {
namespace {
std::string Trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}
const char* kKnown[] = {"remote-config-host", "ads-fill-rate", "analytics-host", "analytics-key"};
// A few lines by hand; anything larger is no settings file of ours.
constexpr std::size_t kMaxSettingsBytes = 64 * 1024;
}  // namespace

std::string SettingsFile::Get(const std::string& key, const std::string& fallback) const {
  auto it = values.find(key);
  return it == values.end() ? fallback : it->second;
}

SettingsFile ReadSettingsFile(const std::string& path) {
  SettingsFile file;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return file;  // no file, no settings
  std::istringstream in;
  try {
    in.str(engine::ReadRegularFile(path, kMaxSettingsBytes));
  } catch (const engine::FileReadError& e) {
    file.problems.push_back(std::string(e.what()) + "; the settings file is not used");
    return file;
  }
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    ++number;
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    const auto eq = line.find('=');
    const std::string where = path + ":" + std::to_string(number) + ": ";
    if (eq == std::string::npos) {
      file.problems.push_back(where + "expected 'key = value'");
      continue;
    }
    const std::string key = Trim(line.substr(0, eq));
    bool known = false;
    for (const char* k : kKnown) known = known || key == k;
    if (!known) {
      file.problems.push_back(where + "unknown setting '" + key + "'");
      continue;
    }
    file.values[key] = Trim(line.substr(eq + 1));
  }
  return file;
}

}  // namespace app
