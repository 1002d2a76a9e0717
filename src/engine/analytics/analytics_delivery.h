#pragma once
// Delivery of the analytics events to a capture server (capture_format.h:
// PostHog's capture v1) of whoever runs the game, in batches over HTTPS.
//
// While an AnalyticsDelivery lives (the boot object carries it), every event
// the analytics service records is also put into the outbox (outbox.h) with
// a new uuid, the install's id and the run's session id, when an endpoint
// is set and the player's switch lets it; otherwise it stays a local line
// only, as before. Each frame the oldest events go out as one batch (at most
// maxBatchEvents and maxBatchBytes); the server's result for each event says
// what becomes of it: ok or warning removes it, drop removes it with a log
// line, retry (or no word for it) keeps it. A 400 refuses the batch for good
// (dropped, logged); any other answer (401, 403, 413, 429, 5xx, garbage) or
// none (down, time-out, an answer over the cap) keeps the whole batch and
// tries again later, the wait doubling from firstRetrySeconds to
// maxRetrySeconds with jitter. A 413 also halves the batch. The cap on the
// outbox throws the oldest away and counts them; the count goes out with the
// next batch as the event "AnalyticsEventsDropped" {"Count": n}. Pausing the
// game sends what waits at once (in the browser with fetch's keepalive).
//
// Privacy: the distinct id is a random UUID made once events may go (an
// endpoint set, the switch on) and kept under kInstallIdKey of the store; nothing of the device or the player
// goes with it. The switch kSendingKey (1, or absent: on; 0: off) is its own
// key of the store, not the player document: off, nothing is put into the
// outbox and no request is made.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/analytics/analytics.h"
#include "engine/analytics/outbox.h"
#include "engine/component.h"
#include "engine/net/http_request.h"

namespace engine::analytics {

struct CaptureEndpoint {
  std::string host;  // "scheme://host[:port]": https, or http on loopback
  std::string key;   // the project token, sent as "Authorization: Bearer <key>"
  bool operator==(const CaptureEndpoint&) const = default;
};

// Empty when `endpoint` may be used (an empty host too: nothing is sent),
// otherwise why not.
std::string CheckCaptureEndpoint(const CaptureEndpoint& endpoint);

struct DeliveryOptions {
  std::size_t maxBatchEvents = 100;
  // Under the 64 KiB a browser lets a request keep going while the page goes.
  std::size_t maxBatchBytes = 60 * 1024;
  std::size_t maxOutbox = 5000;
  double lingerSeconds = 2;  // the events of a burst go together
  double firstRetrySeconds = 2;
  double maxRetrySeconds = 300;
  net::RequestOptions request = [] {
    net::RequestOptions r;
    r.connectTimeoutMs = 10'000;
    r.totalTimeoutMs = 20'000;
    r.maxBodyBytes = 256 * 1024;  // the answer: one short result per event
    r.gzipBody = true;
    return r;
  }();
};

class AnalyticsDelivery : public Component {
 public:
  static constexpr const char* kSendingKey = "Analytics.Sending";
  static constexpr const char* kInstallIdKey = "Analytics.InstallId";
  // The downloaded configuration's endpoint, {"host":…,"key":…}, kept for later starts.
  static constexpr const char* kRemoteEndpointKey = "Analytics.RemoteEndpoint";
  static constexpr const char* kDroppedEventName = "AnalyticsEventsDropped";

  // The game's own endpoint (the build setting, or the settings file), for
  // deliveries that wake afterwards in the running engine. Returns why it is
  // refused, or "".
  static std::string SetConfiguredEndpoint(const CaptureEndpoint& endpoint);
  static const CaptureEndpoint& ConfiguredEndpoint();

  // The player's switch (kSendingKey); read from the store each time.
  static bool IsSendingOn();
  static void SetSendingOn(bool on);

  // The running engine's live delivery, or null.
  static AnalyticsDelivery* Active();

  // The endpoint of the downloaded configuration: stored, and used from now
  // on; nullopt forgets it (the configured one applies again). Returns why it
  // is refused (nothing changes then), or "".
  std::string SetRemoteEndpoint(const std::optional<CaptureEndpoint>& endpoint);

  AnalyticsDelivery() = default;
  ~AnalyticsDelivery() override;

  DeliveryOptions options;

  const CaptureEndpoint& endpoint() const { return endpoint_; }
  const std::string& installId() const { return install_id_; }
  const std::string& sessionId() const { return session_id_; }
  std::size_t pending() const { return outbox_ ? outbox_->Size() : 0; }
  bool isSending() const { return request_ != nullptr; }
  // Sends what waits now, past the linger and any wait before a retry.
  void Flush();

 protected:
  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void Record(const AnalyticsEvent& event);
  void EnsureInstallId();
  void Keep(const OutboxEntry& entry);
  void SendBatch(bool keepalive);
  void OnAnswer();
  void RetryLater(const std::string& why);
  bool CanSend() const;
  Outbox& outbox();

  using Clock = std::chrono::steady_clock;
  CaptureEndpoint endpoint_;
  std::string install_id_;
  std::string session_id_;
  std::unique_ptr<Outbox> outbox_;
  std::shared_ptr<net::HttpRequest> request_;
  std::vector<OutboxEntry> in_flight_;
  std::int64_t dropped_in_flight_ = 0;
  std::string dropped_uuid_;
  std::string request_id_;
  int attempt_ = 0;
  int failures_ = 0;
  std::size_t batch_limit_ = 0;  // 0: options.maxBatchEvents
  Clock::time_point next_try_{};
  std::optional<Clock::time_point> waiting_since_;
  bool flush_ = false;
  bool sending_on_ = true;
};

}  // namespace engine::analytics
