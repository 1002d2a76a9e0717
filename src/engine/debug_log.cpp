/*
 * Keeps log lines in one process-wide list and copies those at or above a chosen level to stderr
 * while echo is on. The list and the echo settings are function statics, made on first use, so
 * they outlast any one engine.
 */
#include "engine/debug_log.h"

#include <algorithm>
#include <cstdio>

namespace engine {
namespace {
// Long soak runs must not grow the log without bound; keep the recent lines.
constexpr std::size_t kMaxLines = 20000;

std::vector<LogLine>& Store() {
  static std::vector<LogLine> lines;
  return lines;
}
bool& Echo() {
  static bool echo = false;
  return echo;
}
LogLevel& EchoLeast() {
  static LogLevel least = LogLevel::Info;
  return least;
}
}  // namespace

void Debug::Write(LogLevel level, std::string_view text) {
  auto& lines = Store();
  // Drops the oldest 10000 lines in one go when 20000 are held, so the cost of shifting the rest
  // falls on one write in 10000.
  if (lines.size() >= kMaxLines) lines.erase(lines.begin(), lines.begin() + kMaxLines / 2);
  lines.push_back({level, std::string(text)});
  if (Echo() && level >= EchoLeast()) {
    const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
    std::fprintf(stderr, "[%s] %.*s\n", tag, static_cast<int>(text.size()), text.data());
  }
}

void Debug::Log(std::string_view text) { Write(LogLevel::Info, text); }
void Debug::LogWarning(std::string_view text) { Write(LogLevel::Warning, text); }
void Debug::LogError(std::string_view text) { Write(LogLevel::Error, text); }
const std::vector<LogLine>& Debug::Lines() { return Store(); }
void Debug::Clear() { Store().clear(); }
void Debug::SetEcho(bool echo, LogLevel least) {
  Echo() = echo;
  EchoLeast() = least;
}

bool Debug::Contains(std::string_view text) { return Count(text) > 0; }

// Matches whole lines, not parts of them.
int Debug::Count(std::string_view text) {
  const auto& lines = Store();
  return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogLine& l) { return l.text == text; }));
}

}  // namespace engine
