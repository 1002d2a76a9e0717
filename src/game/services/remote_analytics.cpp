/*
 * Hands the downloaded document's analytics member to the active delivery as its endpoint, and
 * logs one warning when the shape is wrong or the delivery returns a reason.
 */
#include "game/services/remote_analytics.h"

#include <nlohmann/json.hpp>

#include "engine/analytics/analytics_delivery.h"
#include "engine/debug_log.h"

namespace tombeck {

void ApplyRemoteAnalytics(const std::string& url, const std::string& body) {
  using engine::analytics::AnalyticsDelivery;
  AnalyticsDelivery* delivery = AnalyticsDelivery::Active();
  if (!delivery) return;
  // With exceptions off, malformed text yields a discarded value, which fails the object test
  // below.
  const nlohmann::json document = nlohmann::json::parse(body, nullptr, false);
  if (!document.is_object()) return;  // the AppInfor reader reports it
  const auto member = document.find("analytics");
  if (member == document.end()) {
    delivery->SetRemoteEndpoint(std::nullopt);
    return;
  }
  std::string why;
  // Types are tested first because get and value throw on a non-string; a missing key passes and
  // becomes empty text.
  if (!member->is_object() || !member->contains("host") || !(*member)["host"].is_string() ||
      (member->contains("key") && !(*member)["key"].is_string())) {
    why = "it is not {\"host\": text, \"key\": text}";
  } else {
    why = delivery->SetRemoteEndpoint(
        engine::analytics::CaptureEndpoint{(*member)["host"].get<std::string>(), member->value("key", std::string())});
  }
  if (!why.empty())
    engine::Debug::LogWarning("RemoteController: " + url + ": the analytics member is not used: " + why);
}

}  // namespace tombeck
