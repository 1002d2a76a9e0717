/*
 * Turns recorded analytics events into HTTP batches and lets the server's verdicts decide what
 * leaves the outbox. Awake loads the ids and the endpoint, opens the outbox and only then hooks
 * into the analytics service; from there Record stores events, Update polls the request or starts
 * the next one, and OnAnswer settles it. One request is out at a time, so in_flight_,
 * dropped_in_flight_, request_id_ and attempt_ describe that single batch. They survive a failed
 * try, which is how SendBatch recognises a resend. Events stay in the outbox while they travel, so
 * a lost answer costs a repeat, not the events.
 */
#include "engine/analytics/analytics_delivery.h"

#include <algorithm>
#include <cmath>
#include <random>

#include <nlohmann/json.hpp>

#include "engine/analytics/capture_format.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/host_backends.h"
#include "engine/net/http_client.h"
#include "engine/net/url_policy.h"
#include "engine/player_prefs.h"
#include "engine/time.h"

namespace engine::analytics {
namespace {

// The running engine's live delivery and the endpoint its game was set up with.
struct EngineDelivery {
  AnalyticsDelivery* active = nullptr;
  CaptureEndpoint configured;
};
// A reference to the slot itself, so that Awake and the destructor can assign through it.
AnalyticsDelivery*& ActiveSlot() { return ClassWide<EngineDelivery>().active; }
CaptureEndpoint& ConfiguredSlot() { return ClassWide<EngineDelivery>().configured; }

void Warn(const std::string& what) { Debug::LogWarning("analytics: " + what); }

// Preference reads and writes that a store which cannot be had (no data
// folder, a refused save) turns into the fallback, never into an error.
std::string ReadPref(const char* key) {
  try {
    return PlayerPrefs::GetString(key);
  } catch (const StorageError&) {
    return {};
  }
}

bool WritePref(const char* key, const std::string& value) {
  try {
    // An empty value deletes the key; SetRemoteEndpoint forgets the downloaded endpoint this way.
    if (value.empty())
      PlayerPrefs::DeleteKey(key);
    else
      PlayerPrefs::SetString(key, value);
    return true;
  } catch (const StorageError& e) {
    Warn(std::string("cannot keep ") + key + ": " + e.what());
    return false;
  }
}

std::optional<CaptureEndpoint> ReadEndpointJson(const std::string& text) {
  // Parsed without exceptions: broken text gives a discarded value, which the is_object test turns
  // away.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (!j.is_object() || !j.contains("host") || !j["host"].is_string()) return std::nullopt;
  CaptureEndpoint e{j["host"].get<std::string>(), j.value("key", std::string())};
  // Stored text is checked like a fresh endpoint, so one that no longer passes is not used.
  if (!CheckCaptureEndpoint(e).empty()) return std::nullopt;
  return e;
}

// Serves the log line only; a text without a readable name gives "?".
std::string NameOf(const OutboxEntry& entry) {
  const nlohmann::json j = nlohmann::json::parse(entry.event, nullptr, false);
  return j.is_object() && j.contains("event") && j["event"].is_string() ? j["event"].get<std::string>() : "?";
}

// The factor only shortens a wait, down to half, so that installs that failed together do not all
// come back at the same moment.
double Jitter() {
  static std::mt19937 random{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.5, 1.0)(random);
}

}  // namespace

std::string CheckCaptureEndpoint(const CaptureEndpoint& endpoint) {
  // Tested before the key, since an empty host means that nothing is sent and needs no key.
  if (endpoint.host.empty()) return {};
  if (std::string why = net::CheckFetchUrl(endpoint.host); !why.empty()) return "\"" + endpoint.host + "\": " + why;
  const auto parts = net::SplitUrl(endpoint.host);
  // SendBatch appends kCapturePath to the host as plain text, so a path, query or fragment here
  // would end up in the middle of the address.
  if (!parts || parts->path != "/" || !parts->query.empty() || endpoint.host.find_first_of("#@") != std::string::npos)
    return "\"" + endpoint.host + "\" must be a base address (scheme://host[:port])";
  if (endpoint.key.empty()) return "no project key is given for " + endpoint.host;
  // The key goes as it is into the Authorization header, so only visible ASCII passes: no space,
  // no line break. A byte above 0x7f fails whether char is signed (negative, below 0x21) or
  // unsigned (above 0x7e).
  for (char c : endpoint.key)
    if (c < 0x21 || c > 0x7e) return "the project key holds a character a header cannot carry";
  return {};
}

std::string AnalyticsDelivery::SetConfiguredEndpoint(const CaptureEndpoint& endpoint) {
  if (std::string why = CheckCaptureEndpoint(endpoint); !why.empty()) return why;
  // Trailing slashes go because kCapturePath begins with one; otherwise the path would start with
  // "//i/v1".
  CaptureEndpoint normal = endpoint;
  while (!normal.host.empty() && normal.host.back() == '/') normal.host.pop_back();
  ConfiguredSlot() = normal;
  return {};
}

const CaptureEndpoint& AnalyticsDelivery::ConfiguredEndpoint() { return ConfiguredSlot(); }

bool AnalyticsDelivery::IsSendingOn() {
  try {
    return PlayerPrefs::GetInt(kSendingKey, 1) != 0;
  } catch (const StorageError&) {
    // An unreadable store gives the same answer as an absent key.
    return true;
  }
}

void AnalyticsDelivery::SetSendingOn(bool on) {
  try {
    PlayerPrefs::SetInt(kSendingKey, on ? 1 : 0);
  } catch (const StorageError& e) {
    Warn(std::string("the sending switch cannot be kept: ") + e.what());
  }
  // Applied even when the write above failed, so the switch works at least for this run.
  if (AnalyticsDelivery* live = Active()) {
    live->sending_on_ = on;
    // The events remain in the outbox and in_flight_ still names them, so switching on again can
    // resend the batch under its old request id.
    if (!on && live->request_) live->request_.reset();  // what is on its way is not waited for
    live->EnsureInstallId();
  }
}

AnalyticsDelivery* AnalyticsDelivery::Active() { return ActiveSlot(); }

std::string AnalyticsDelivery::SetRemoteEndpoint(const std::optional<CaptureEndpoint>& endpoint) {
  if (endpoint) {
    // Checked before anything is stored or assigned, so a refusal leaves the old endpoint in
    // force.
    if (std::string why = CheckCaptureEndpoint(*endpoint); !why.empty()) return why;
    const std::string text = nlohmann::json{{"host", endpoint->host}, {"key", endpoint->key}}.dump();
    if (ReadPref(kRemoteEndpointKey) != text) WritePref(kRemoteEndpointKey, text);  // every start brings it again
    endpoint_ = *endpoint;
    while (!endpoint_.host.empty() && endpoint_.host.back() == '/') endpoint_.host.pop_back();
  } else {
    if (!ReadPref(kRemoteEndpointKey).empty()) WritePref(kRemoteEndpointKey, "");
    endpoint_ = ConfiguredEndpoint();
  }
  EnsureInstallId();
  return {};
}

void AnalyticsDelivery::Awake() {
  ActiveSlot() = this;
  session_id_ = NewUuidV7();
  install_id_ = ReadPref(kInstallIdKey);
  sending_on_ = IsSendingOn();
  const std::string stored = ReadPref(kRemoteEndpointKey);
  const auto remote = stored.empty() ? std::nullopt : ReadEndpointJson(stored);
  // A usable downloaded endpoint wins over the configured one; an absent or refused one falls back
  // to it.
  endpoint_ = remote ? *remote : ConfiguredEndpoint();
  try {
    if (Engine::Instance().HasStorage() || !Engine::Instance().app().dataDir.empty())
      outbox_ = Engine::Instance().backends().OpenOutbox(Engine::Instance().storage());
  } catch (const StorageError& e) {
    Warn(std::string("the outbox cannot be kept in the store (") + e.what() + "); events wait in memory this run");
  }
  // Covers a throw, a null result and a run without storage alike. After this line outbox_ is
  // never null, and the other methods use it without a test.
  if (!outbox_) outbox_ = std::make_unique<MemoryOutbox>();
  // Backdating by an hour puts the linger (2 seconds by default) well in the past, so the first
  // Update can send.
  if (outbox_->Size() > 0) waiting_since_ = Clock::now() - std::chrono::hours(1);  // left by an earlier run: at once
  // The hook holds this object's address, so the destructor has to take it back. It is set after
  // the outbox exists because Record writes there straight away.
  Analytics::SetCaptureHook([this](const AnalyticsEvent& event) { Record(event); });
  EnsureInstallId();
}

// Also when the engine goes without destroying its objects one by one.
AnalyticsDelivery::~AnalyticsDelivery() {
  // The hook belongs to whichever delivery woke last, so an object that has been replaced, or
  // never woke, must leave it alone.
  if (ActiveSlot() != this) return;
  Analytics::SetCaptureHook({});
  ActiveSlot() = nullptr;
}

Outbox& AnalyticsDelivery::outbox() { return *outbox_; }

void AnalyticsDelivery::EnsureInstallId() {
  // Made as soon as events may go, so that the write (which also saves the
  // world's changed chunks) comes at a quiet moment, not inside a game action.
  if (!install_id_.empty() || endpoint_.host.empty() || !sending_on_) return;
  // If the write fails, the id still serves this run and a later start makes another.
  install_id_ = NewUuidV4();
  WritePref(kInstallIdKey, install_id_);
}

void AnalyticsDelivery::Record(const AnalyticsEvent& event) {
  if (endpoint_.host.empty() || !sending_on_) return;
  EnsureInstallId();
  // The same uuid keys the outbox entry and stands in the JSON, which lets OnAnswer match a
  // verdict to its entry.
  const std::string uuid = NewUuidV7();
  Keep({uuid, CaptureEventJson(event, uuid, install_id_, session_id_)});
  // Set by the first event of a burst only; later ones do not push the send back.
  if (!waiting_since_) waiting_since_ = Clock::now();
}

void AnalyticsDelivery::Keep(const OutboxEntry& entry) {
  try {
    outbox().Add(entry);
    // Trimmed after the add, so the newest event stays and the oldest pay. With the cap at 5000, a
    // size of 5001 drops one event and raises the dropped count by one.
    if (const std::size_t size = outbox().Size(); size > options.maxOutbox) {
      const std::size_t over = size - options.maxOutbox;
      outbox().DropOldest(over);
      outbox().SetDropped(outbox().Dropped() + static_cast<std::int64_t>(over));
    }
    return;
  } catch (const StorageError& e) {
    Warn(std::string("the outbox cannot be written (") + e.what() + "); events wait in memory this run");
  }
  // What the store holds stays there for a later run; from here on, memory.
  outbox_ = std::make_unique<MemoryOutbox>();
  outbox_->Add(entry);
}

bool AnalyticsDelivery::CanSend() const {
  if (request_ || endpoint_.host.empty() || !sending_on_) return false;
  // A dropped count alone is reason enough for a request, even with no event waiting.
  if (outbox_->Size() == 0 && outbox_->Dropped() == 0) return false;
  const auto now = Clock::now();
  // A flush passes over the retry wait and the linger, but not over the conditions above.
  if (flush_) return true;
  if (now < next_try_) return false;
  const std::size_t limit = batch_limit_ ? batch_limit_ : options.maxBatchEvents;
  // A full batch skips the linger, though not the retry wait.
  if (outbox_->Size() >= limit) return true;
  // SendBatch clears waiting_since_, so after a failure with no new event only next_try_ holds the
  // batch back.
  return !waiting_since_ || now - *waiting_since_ >= std::chrono::duration<double>(options.lingerSeconds);
}

void AnalyticsDelivery::Flush() {
  // With a request already out the flag stays set, and what still waits can go once the answer has
  // been handled.
  flush_ = true;
  if (CanSend()) SendBatch(true);
}

void AnalyticsDelivery::OnApplicationPause(bool paused) {
  if (paused) Flush();
}

void AnalyticsDelivery::OnApplicationQuit() { Flush(); }

void AnalyticsDelivery::Update() {
  // Nothing new starts while a request exists; after its answer the next batch goes in a later
  // frame at the earliest.
  if (request_) {
    Engine::Instance().http().PollOncePerFrame(Time::frameCount());
    if (!net::IsPending(request_->state())) OnAnswer();
    return;
  }
  if (CanSend()) SendBatch(false);
}

void AnalyticsDelivery::SendBatch(bool keepalive) {
  flush_ = false;
  // At least one, so that an option of 0 cannot produce batches without events.
  const std::size_t limit = std::max<std::size_t>(1, batch_limit_ ? batch_limit_ : options.maxBatchEvents);
  std::vector<OutboxEntry> entries;
  std::vector<std::string> texts;
  std::size_t bytes = 0;
  try {
    for (OutboxEntry& e : outbox().Oldest(limit)) {
      // The first event is taken whatever its size, or one oversized event would block the queue
      // for good. With the limit at 61440, a first event of 61000 bytes leaves no room for a
      // second of 500.
      if (!entries.empty() && bytes + e.event.size() > options.maxBatchBytes) break;
      bytes += e.event.size() + 1;
      texts.push_back(e.event);
      entries.push_back(std::move(e));
    }
    // A snapshot: events dropped while the batch travels are not in its report and must stay
    // counted.
    dropped_in_flight_ = outbox().Dropped();
  } catch (const StorageError& e) {
    RetryLater(std::string("the outbox cannot be read: ") + e.what());
    return;
  }
  if (dropped_in_flight_ > 0) {
    // The uuid is kept until the report is settled, so a resent report carries the same one.
    if (dropped_uuid_.empty()) dropped_uuid_ = NewUuidV7();
    AnalyticsEvent report{kDroppedEventName, AnalyticsParameters{{"Count", dropped_in_flight_}}, UtcNowText()};
    // Added to texts but not to entries, since the outbox holds no entry for the report.
    texts.push_back(CaptureEventJson(report, dropped_uuid_, install_id_, session_id_));
  }
  // A batch sent again as it was keeps its request id; the attempt counts up.
  const bool same = !in_flight_.empty() && !entries.empty() && in_flight_.size() == entries.size() &&
                    in_flight_.front().uuid == entries.front().uuid && in_flight_.back().uuid == entries.back().uuid;
  // Size, first and last uuid stand in for comparing every event. A batch with only the dropped
  // report never counts as the same.
  if (same) {
    ++attempt_;
  } else {
    attempt_ = 1;
    request_id_ = NewUuidV4();
  }
  in_flight_ = std::move(entries);
  net::RequestOptions request = options.request;
  request.keepalive = keepalive;
  const net::HttpHeaders headers = {
      {"Authorization", "Bearer " + endpoint_.key},
      {"Content-Type", "application/json"},
      {"PostHog-Sdk-Info", "tombeck/1"},
      {"PostHog-Request-Id", request_id_},
      {"PostHog-Attempt", std::to_string(attempt_)},
      {"PostHog-Request-Timestamp", UtcNowText()},
  };
  request_ = Engine::Instance().http().Post(endpoint_.host + kCapturePath, CaptureBatchJson(texts, UtcNowText()),
                                            headers, request);
  request_->Send();
  // Events recorded while this batch travels start a linger of their own.
  waiting_since_.reset();
}

void AnalyticsDelivery::OnAnswer() {
  // Moved out first, so every return below leaves request_ empty and Update free to send again.
  const std::shared_ptr<net::HttpRequest> answer = std::move(request_);
  request_.reset();
  const std::size_t sent = in_flight_.size();
  auto settle = [&](std::vector<std::string> done, bool droppedReported) {
    try {
      outbox().Remove(done);
      if (droppedReported && dropped_in_flight_ > 0) {
        // Subtracts what was reported instead of writing zero: 3 reported and 2 dropped since
        // leaves 2. The floor matters when Keep has meanwhile switched to a fresh memory outbox
        // whose count is 0.
        outbox().SetDropped(std::max<std::int64_t>(0, outbox().Dropped() - dropped_in_flight_));
        dropped_uuid_.clear();
      }
    } catch (const StorageError& e) {
      Warn(std::string("acknowledged events cannot be taken out of the outbox: ") + e.what());
    }
  };
  // Nothing is settled on this path, so the whole batch stays in the outbox.
  if (answer->state() != net::RequestState::Finished) return RetryLater(answer->error());
  const long status = answer->status();
  // The same batch would be refused again, so keeping it would block everything behind it.
  if (status == 400) {
    Warn("the capture server refused a batch of " + std::to_string(sent) +
         " event(s) for good (400: " + answer->text().substr(0, 200) + "); they are dropped");
    std::vector<std::string> all;
    for (const auto& e : in_flight_) all.push_back(e.uuid);
    settle(all, true);
    in_flight_.clear();
    failures_ = 0;
    flush_ = outbox_->Size() > 0;
    return;
  }
  if (status == 413) {
    // Halves what was really sent, so repeated refusals go 100, 50, 25 and so on down to 1.
    // Nothing raises the limit again while this object lives.
    batch_limit_ = std::max<std::size_t>(1, sent / 2);
    return RetryLater("413: the batch is too large; batches of " + std::to_string(batch_limit_) + " from now on");
  }
  if (status < 200 || status >= 300) return RetryLater("the server answered " + std::to_string(status));
  const auto results = ParseCaptureResults(answer->text());
  if (!results) return RetryLater("the answer is not a capture result");
  std::vector<std::string> done;
  std::size_t again = 0;
  for (const OutboxEntry& e : in_flight_) {
    const auto it = results->find(e.uuid);
    // No verdict counts like Retry: the event stays in the outbox.
    if (it == results->end() || it->second.result == CaptureResult::Retry) {
      ++again;
      continue;
    }
    if (it->second.result == CaptureResult::Drop)
      Warn("the capture server dropped the event " + NameOf(e) + " " + e.uuid + " (" + it->second.details + ")");
    done.push_back(e.uuid);
  }
  const auto report = results->find(dropped_uuid_);
  // A drop verdict settles the report too; only Retry or silence keeps the count for the next
  // batch.
  settle(done, !dropped_uuid_.empty() && report != results->end() && report->second.result != CaptureResult::Retry);
  // Comes after settle, so the accepted events are already out and only the rest goes again.
  if (again > 0) return RetryLater("the server asked for " + std::to_string(again) + " event(s) again");
  if (failures_ > 0) Debug::Log("analytics: delivered again after " + std::to_string(failures_) + " failed attempt(s)");
  failures_ = 0;
  in_flight_.clear();
  next_try_ = {};
  flush_ = outbox_->Size() > 0;  // the rest of a long outbox goes at once
}

void AnalyticsDelivery::RetryLater(const std::string& why) {
  ++failures_;
  // With the defaults the base runs 2, 4, 8 up to 256 seconds at the eighth failure, then stays at
  // 300, which jitter turns into 150 to 300. The capped exponent keeps the power small however
  // long the server is away.
  const double base =
      std::min(options.maxRetrySeconds, options.firstRetrySeconds * std::pow(2.0, std::min(failures_ - 1, 30)));
  next_try_ =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(base * Jitter()));
  // Only the first failure of a row is logged, so a long outage does not fill the log.
  if (failures_ == 1)
    Warn("delivery to " + endpoint_.host + " failed (" + why + "); " + std::to_string(outbox_->Size()) +
         " event(s) wait and are tried again later");
}

}  // namespace engine::analytics
