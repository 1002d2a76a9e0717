#pragma once
// The engine's built-in analytics service: custom events with a name and an
// optional map of named parameters.
//
// Each event is appended as one JSON line to "analytics.jsonl" in the data
// folder ({"name":…,"parameters":{…},"time":…}; parameters in the order they
// were given, the member left out for an event sent without a map) and kept
// in the running engine's memory, the most recent kMaxRecent, for tests and
// scripts (a new engine starts with none). Without a data folder events are
// kept in memory only. A file that cannot be written is reported once in the
// log; the event is still kept in memory.
//
// A host without a lasting data folder (the browser) hands the lines to a
// sink of its own instead of the file (SetLineSink): the same text, one call
// per event, in the order the events were recorded.
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace engine::analytics {

enum class AnalyticsResult { Ok, InvalidData };

// A parameter value: text, a whole number, a real number or a flag.
class AnalyticsValue {
 public:
  AnalyticsValue(std::string text) : value_(std::move(text)) {}
  AnalyticsValue(const char* text) : value_(std::string(text)) {}
  AnalyticsValue(int number) : value_(static_cast<std::int64_t>(number)) {}
  AnalyticsValue(std::int64_t number) : value_(number) {}
  AnalyticsValue(double number) : value_(number) {}
  AnalyticsValue(bool flag) : value_(flag) {}

  const std::variant<std::string, std::int64_t, double, bool>& value() const { return value_; }
  friend bool operator==(const AnalyticsValue&, const AnalyticsValue&) = default;

 private:
  std::variant<std::string, std::int64_t, double, bool> value_;
};

using AnalyticsParameters = std::vector<std::pair<std::string, AnalyticsValue>>;

struct AnalyticsEvent {
  std::string name;
  std::optional<AnalyticsParameters> parameters;  // nullopt: sent without a map
  std::string time;                               // UTC, ISO 8601 with milliseconds
};

class Analytics {
 public:
  static constexpr std::size_t kMaxRecent = 1000;
  static constexpr const char* kFileName = "analytics.jsonl";

  static AnalyticsResult CustomEvent(const std::string& name);
  static AnalyticsResult CustomEvent(const std::string& name, AnalyticsParameters parameters);

  // The running engine's.
  static const std::deque<AnalyticsEvent>& RecentEvents();
  // The file of the current data folder; empty when there is none.
  static std::string FilePath();

  // Each event's line (no newline) goes to `sink` instead of the file, with
  // or without a data folder. It runs inside CustomEvent, so it must hand the
  // line on and return, never wait on storage. An empty sink puts the file back.
  using LineSink = std::function<void(const std::string& line)>;
  static void SetLineSink(LineSink sink);

  // Each recorded event also goes to `hook` (the delivery to a capture
  // server, analytics_delivery.h), before its line is written. The hook is
  // the running engine's and goes with it; an empty one removes it.
  using CaptureHook = std::function<void(const AnalyticsEvent& event)>;
  static void SetCaptureHook(CaptureHook hook);
};

// The one-line JSON form written to the file.
std::string ToJsonLine(const AnalyticsEvent& event);

}  // namespace engine::analytics
