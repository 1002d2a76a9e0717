/*
 * Builds the JSON sent to the capture server, reads its answer, and makes the ids and times both
 * rely on. An event is turned into text once, with its uuid inside, and CaptureBatchJson joins
 * such texts without parsing them, so a resent event is exactly what was recorded.
 * ParseCaptureResults returns the verdicts under those same uuids. The random generator and the
 * version 7 counter are static and have no lock, so ids must be made by one thread at a time.
 */
#include "engine/analytics/capture_format.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <random>

#include <nlohmann/json.hpp>

namespace engine::analytics {
namespace {

std::mt19937_64& Random() {
  // Seeded once from the system's entropy; ids need to be unique, not secret.
  static std::mt19937_64 random([] {
    std::random_device device;
    // One draw gives 32 bits, so two are joined to fill the 64-bit seed.
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
  }());
  return random;
}

// The groups take 32, 16 and 16 bits from high, then 16 and 48 from low; the 36 characters and the
// terminator fit the buffer.
std::string UuidText(std::uint64_t high, std::uint64_t low) {
  char text[40];
  std::snprintf(text, sizeof text, "%08x-%04x-%04x-%04x-%012llx", static_cast<unsigned>(high >> 32),
                static_cast<unsigned>((high >> 16) & 0xffff), static_cast<unsigned>(high & 0xffff),
                static_cast<unsigned>(low >> 48), static_cast<unsigned long long>(low & 0xffffffffffffULL));
  return text;
}

// RFC 9562's variant bits (10) in the low word.
std::uint64_t WithVariant(std::uint64_t low) { return (low & 0x3fffffffffffffffULL) | 0x8000000000000000ULL; }

}  // namespace

std::string NewUuidV7() {
  // Ids made one after another sort in that order, within a millisecond too:
  // the 12 bits after the time count up from a random start (RFC 9562's
  // method 1), and a full counter borrows the next millisecond.
  static std::uint64_t last_ms = 0;
  static std::uint64_t counter = 0;
  auto ms = static_cast<std::uint64_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
          .count());
  // A clock that stands still or steps back takes the other branch, which keeps last_ms and counts
  // on, so the order holds.
  if (ms > last_ms) {
    last_ms = ms;
    // Starting in the lower half leaves room for at least 2048 more ids before the counter is
    // full.
    counter = Random()() & 0x7ff;
  } else if (++counter > 0xfff) {
    // last_ms may now run ahead of the clock; ids keep counting from it until the clock has passed
    // it.
    ++last_ms;
    counter = 0;
  }
  // 48 bits of time, the version digit 7, then the 12-bit counter: a counter of 0x123 gives the
  // group 7123.
  const std::uint64_t high = (last_ms << 16) | 0x7000 | counter;
  return UuidText(high, WithVariant(Random()()));
}

std::string NewUuidV4() {
  // The mask clears the four version bits before 4 is put there.
  const std::uint64_t high = (Random()() & 0xffffffffffff0fffULL) | 0x4000;
  return UuidText(high, WithVariant(Random()()));
}

std::string UtcNowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
  return text;
}

std::string CaptureEventJson(const AnalyticsEvent& event, const std::string& uuid, const std::string& distinctId,
                             const std::string& sessionId) {
  nlohmann::ordered_json e;
  e["event"] = event.name;
  e["uuid"] = uuid;
  e["distinct_id"] = distinctId;
  e["timestamp"] = event.time;
  if (!sessionId.empty()) e["session_id"] = sessionId;
  nlohmann::ordered_json properties = nlohmann::ordered_json::object();
  // Each value is written with its own type, so a number stays a JSON number. Without parameters,
  // "properties" is an empty object.
  if (event.parameters)
    for (const auto& [key, value] : *event.parameters)
      std::visit([&, k = &key](const auto& v) { properties[*k] = v; }, value.value());
  e["properties"] = std::move(properties);
  // Replace, as the local line does: broken UTF-8 in a parameter must not cost the event.
  return e.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string CaptureBatchJson(const std::vector<std::string>& events, const std::string& createdAt) {
  std::string body = "{\"created_at\":" + nlohmann::json(createdAt).dump() + ",\"batch\":[";
  for (std::size_t i = 0; i < events.size(); ++i) {
    // A comma goes before each event but the first, so an empty list still gives valid JSON.
    if (i) body += ',';
    body += events[i];
  }
  body += "]}";
  return body;
}

std::optional<std::map<std::string, CaptureVerdict>> ParseCaptureResults(const std::string& body) {
  const nlohmann::json answer = nlohmann::json::parse(body, nullptr, false);
  if (!answer.is_object()) return std::nullopt;
  const auto results = answer.find("results");
  if (results == answer.end() || !results->is_object()) return std::nullopt;
  std::map<std::string, CaptureVerdict> out;
  for (const auto& [uuid, entry] : results->items()) {
    // Starts as Retry, so an entry that is no object, or has a missing or unknown result, keeps
    // its event waiting.
    CaptureVerdict verdict;
    if (entry.is_object()) {
      const auto result = entry.find("result");
      const std::string word = result != entry.end() && result->is_string() ? result->get<std::string>() : "";
      if (word == "ok" || word == "warning")
        verdict.result = CaptureResult::Ok;
      else if (word == "drop")
        verdict.result = CaptureResult::Drop;
      const auto details = entry.find("details");
      if (details != entry.end() && details->is_string()) verdict.details = details->get<std::string>();
    }
    out[uuid] = verdict;
  }
  return out;
}

}  // namespace engine::analytics
