#pragma once
// The debug log: developer lines, kept in memory so tests and scripts can read
// them, and echoed to stderr when asked.
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
  LogLevel level;
  std::string text;
};

class Debug {
 public:
  static void Log(std::string_view text);
  static void LogWarning(std::string_view text);
  static void LogError(std::string_view text);

  static const std::vector<LogLine>& Lines();
  static bool Contains(std::string_view text);
  static int Count(std::string_view text);
  static void Clear();
  // Echoes the lines of `least` and worse (a browser's console takes the
  // warnings and errors only; the rest stays in Lines()).
  static void SetEcho(bool echo, LogLevel least = LogLevel::Info);

 private:
  static void Write(LogLevel level, std::string_view text);
};

}  // namespace engine
