#include "engine/analytics/analytics.h"

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/analytics/utc_time.h"
#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/engine.h"

namespace engine::analytics {
namespace {

// The running engine's memory of recent events and its delivery's hook.
struct EngineAnalytics {
  std::deque<AnalyticsEvent> recent;
  Analytics::CaptureHook hook;
};
EngineAnalytics& Current() { return ClassWide<EngineAnalytics>(); }

// The host's: the browser sets it once for the page.
Analytics::LineSink& Sink() {
  static Analytics::LineSink sink;
  return sink;
}

void Append(const std::string& path, const std::string& line) {
  // Complaining once per file keeps a full disk from flooding the log.
  static std::set<std::string> reported;
  std::error_code ec;
  // The error_code overload does not throw on a file system error; a folder that could not be made
  // shows up as a stream that does not open.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) {
    out << line << '\n';
    // Flushing pushes the buffered line out now, so a failed write shows in the stream state
    // tested next.
    out.flush();
  }
  if (!out && reported.insert(path).second)
    Debug::LogWarning("analytics: cannot append to " + path + "; events are kept in memory only");
}

AnalyticsResult Record(AnalyticsEvent event) {
  if (event.name.empty()) return AnalyticsResult::InvalidData;
  // The outbox first: a kill between the two leaves no line without its event.
  EngineAnalytics* current = Engine::HasCurrent() ? &Current() : nullptr;
  if (current && current->hook) current->hook(event);
  if (const Analytics::LineSink& sink = Sink())
    sink(ToJsonLine(event));
  else if (const std::string path = Analytics::FilePath(); !path.empty())
    Append(path, ToJsonLine(event));
  if (current) {
    current->recent.push_back(std::move(event));
    while (current->recent.size() > Analytics::kMaxRecent) current->recent.pop_front();
  }
  return AnalyticsResult::Ok;
}

}  // namespace

AnalyticsResult Analytics::CustomEvent(const std::string& name) { return Record({name, std::nullopt, UtcNow()}); }

AnalyticsResult Analytics::CustomEvent(const std::string& name, AnalyticsParameters parameters) {
  return Record({name, std::move(parameters), UtcNow()});
}

const std::deque<AnalyticsEvent>& Analytics::RecentEvents() { return Current().recent; }
void Analytics::SetLineSink(LineSink sink) { Sink() = std::move(sink); }
void Analytics::SetCaptureHook(CaptureHook hook) { Current().hook = std::move(hook); }

std::string Analytics::FilePath() {
  // Checked first, so the data path is asked for only while an engine exists.
  if (!Engine::HasCurrent()) return {};
  const std::string& dir = Application::persistentDataPath();
  if (dir.empty()) return {};
  return (std::filesystem::path(dir) / kFileName).string();
}

std::string ToJsonLine(const AnalyticsEvent& event) {
  nlohmann::ordered_json line;
  line["name"] = event.name;
  if (event.parameters) {
    // Starting from an object makes an empty map print as {}; a default json value would print as
    // null.
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    // A repeated key keeps its first place but takes the last value: a=1, b=2, a=3 gives
    // {"a":3,"b":2}. A NaN or infinite number is printed as null.
    for (const auto& [key, value] : *event.parameters)
      std::visit([&, k = &key](const auto& v) { params[*k] = v; }, value.value());
    line["parameters"] = std::move(params);
  }
  line["time"] = event.time;
  // Replace: a parameter text with broken UTF-8 must not throw away the event.
  return line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace engine::analytics
