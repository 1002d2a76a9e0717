#pragma once
// The game's settings file, "settings.cfg" in the data folder: one
// "key = value" a line, "#" comments. Known keys:
//   remote-config-host = https://config.example.org
//   ads-fill-rate = 0.9
//   analytics-host = https://capture.example.org   (with analytics-key = <project token>)
// A missing file is no error; a bad line is reported and skipped. The file is
// read as every file the game did not write: a regular file, at most 64 KiB
// (a link to a device or a FIFO is reported and not read).
#include <map>
#include <string>
#include <vector>

namespace app {

struct SettingsFile {
  std::map<std::string, std::string> values;
  std::vector<std::string> problems;  // one line each: file, line, what

  std::string Get(const std::string& key, const std::string& fallback = "") const;
};

SettingsFile ReadSettingsFile(const std::string& path);

}  // namespace app
