#pragma once
// The capture format the analytics delivery speaks: PostHog's capture v1
// (POST /i/v1/analytics/events), which a self-hosted or hosted server takes.
//
// An event there is {"event","uuid","distinct_id","timestamp","session_id",
// "properties"}: the name and the parameters of the local line, its time, a
// UUIDv7 made when it was recorded (kept across resends, so the server
// recognises a batch sent twice), the install's random id and the run's
// session id. A batch is {"created_at", "batch": [events]}; the answer to a
// read batch is {"results": {uuid: {"result": "ok"|"warning"|"drop"|"retry",
// "details": …}}}.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"

namespace engine::analytics {

inline constexpr const char* kCapturePath = "/i/v1/analytics/events";

// A random UUID version 7 (the time in milliseconds, then random bits), or
// version 4 (random only), in lower-case text.
std::string NewUuidV7();
std::string NewUuidV4();
// The time now, UTC, ISO 8601 with milliseconds ("2027-01-03T18:55:29.123Z").
std::string UtcNowText();

std::string CaptureEventJson(const AnalyticsEvent& event, const std::string& uuid, const std::string& distinctId,
                             const std::string& sessionId);
// The request body of `events` (each a CaptureEventJson text).
std::string CaptureBatchJson(const std::vector<std::string>& events, const std::string& createdAt);

enum class CaptureResult { Ok, Drop, Retry };
struct CaptureVerdict {
  CaptureResult result = CaptureResult::Retry;
  std::string details;
};
// The per-event results of a 2xx answer by uuid; nullopt when the body is
// not that shape. "warning" is stored, so it reads Ok; a result this client
// does not know reads Retry (nothing is lost for a word it cannot read).
std::optional<std::map<std::string, CaptureVerdict>> ParseCaptureResults(const std::string& body);

}  // namespace engine::analytics
