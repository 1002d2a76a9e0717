// The delivery of analytics events to the tests' own capture server on
// loopback (support/capture_server.h), through the outbox in the game's store.
#include "engine/analytics/analytics_delivery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <set>
#include <thread>

#include <nlohmann/json.hpp>

#include "engine/analytics/analytics.h"
#include "engine/analytics/capture_format.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/player_prefs.h"
#include "engine/storage/storage.h"
#include "platform/desktop/sqlite_storage.h"
#include "platform/desktop/store_recovery.h"
#include "support/capture_server.h"
#include "support/engine_fixture.h"

namespace {

using engine::analytics::Analytics;
using engine::analytics::AnalyticsDelivery;
using engine::analytics::CaptureEndpoint;
using testsupport::CaptureServer;
using Mode = CaptureServer::Mode;

// Reads the file as one JSON document per line. A missing file gives an empty list, while a
// malformed line throws and so fails the test.
std::vector<nlohmann::json> LocalLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// The local line an event arrived for: its name, parameters and time.
nlohmann::json AsLine(const nlohmann::json& event) {
  nlohmann::json line{{"name", event["event"]}};
  // An event without parameters has no such key in its local line, so an empty object must not be
  // added here or the comparison would fail.
  if (!event["properties"].empty()) line["parameters"] = event["properties"];
  line["time"] = event["timestamp"];
  return line;
}

// Each test gets a capture server and an item counter of its own. StartEngine stands for a
// restart, after which a test calls Deliver again, because the component it held belonged to the
// previous engine.
class DeliveryTest : public testsupport::EngineTest {
 protected:
  // A delivery to `host` with short waits, as the boot object carries one.
  AnalyticsDelivery* Deliver(const std::string& host) {
    // Set before the component is added, so the delivery has its endpoint from its first tick.
    AnalyticsDelivery::SetConfiguredEndpoint({host, CaptureServer::kKey});
    auto* d = engine->CreateGameObject("Services")->AddComponent<AnalyticsDelivery>();
    // The options are changed before the caller's first Tick. Retries wait between 0.05 and 0.2
    // seconds and a request gives up after 1.5, so outages can be played through within the time
    // limits below.
    d->options.lingerSeconds = 0;
    d->options.firstRetrySeconds = 0.05;
    d->options.maxRetrySeconds = 0.2;
    d->options.request.totalTimeoutMs = 1500;
    return d;
  }

  // Ticks (real time passing) until `done` or `seconds` are over.
  template <class Fn>
  bool TickUntil(Fn done, double seconds = 15) {
    // Measured on the real clock, because the requests and the server's answers take real time
    // whatever the engine's ticks do.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Tick();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // One last look after the deadline, for a condition met during the final sleep. A condition
    // that is never true turns the function into a plain wait, used where a test must show that
    // nothing happens.
    return done();
  }

  // The counter carries on across calls and restarts, so every Items_Id within a test is different
  // and the order of arrival can be checked.
  void RecordSome(int n, const std::string& name = "SelectContent") {
    for (int k = 0; k < n; ++k)
      Analytics::CustomEvent(name, {{"Content_Type", "HUD"}, {"Items_Id", "Item" + std::to_string(next_++)}});
  }
  int next_ = 0;
  CaptureServer server;
};

TEST_F(DeliveryTest, EventsArriveOnceWithTheNamesKeysAndValuesOfTheLocalLines) {
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  Analytics::CustomEvent("EarnVirtualCurrency", {{"VirtualCurrencyName", "Gold"}, {"Currency", 300}});
  Analytics::CustomEvent("TutorialBegin");
  Analytics::CustomEvent("LevelEnd", {{"LevelName", "Hut"}, {"Success", "Finish"}});
  // Both conditions are needed: an empty outbox says that nothing waits, and isSending that no
  // request is still under way.
  ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && !delivery->isSending(); }));

  const auto events = server.Events();
  const auto lines = LocalLines(Analytics::FilePath());
  // The sizes must match before the loop uses one index for both lists.
  ASSERT_EQ(events.size(), lines.size());
  std::set<std::string> uuids;
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(AsLine(events[i]), lines[i]) << "in the order recorded";
    EXPECT_EQ(events[i]["distinct_id"], delivery->installId());
    EXPECT_EQ(events[i]["session_id"], delivery->sessionId());
    const std::string uuid = events[i]["uuid"];
    // In the text form of a UUID, eight digits, a dash, four digits and another dash take
    // positions 0 to 13, so position 14 holds the version.
    EXPECT_EQ(uuid[14], '7') << "a UUIDv7: " << uuid;
    uuids.insert(uuid);
  }
  EXPECT_EQ(uuids.size(), events.size());
  const auto headers = server.LastHeaders();
  EXPECT_EQ(headers.at("authorization"), std::string("Bearer ") + CaptureServer::kKey);
  EXPECT_EQ(headers.at("content-encoding"), "gzip");
  EXPECT_EQ(headers.at("content-type"), "application/json");
  EXPECT_EQ(headers.at("posthog-attempt"), "1");
  EXPECT_TRUE(headers.count("posthog-request-id") && headers.count("posthog-request-timestamp"));
  // The install id is random and kept in a key of its own, not in the document.
  EXPECT_EQ(engine::PlayerPrefs::GetString(AnalyticsDelivery::kInstallIdKey), delivery->installId());
}

// Whatever goes wrong with the server, nothing is lost and the game goes on;
// once it answers again everything arrives, in the order recorded.
TEST_F(DeliveryTest, NothingIsLostWhateverTheServerAnswersUntilItAnswersAgain) {
  struct Case {
    const char* what;
    Mode mode;
    int status;
  };
  // The 4xx answers listed here count as passing troubles and must be retried, unlike the 400 in a
  // later test, which drops the batch.
  const Case cases[] = {{"401", Mode::Status, 401},          {"403", Mode::Status, 403},
                        {"413", Mode::Status, 413},          {"429", Mode::Status, 429},
                        {"500", Mode::Status, 500},          {"503", Mode::Status, 503},
                        {"slow", Mode::Slow, 200},           {"garbage", Mode::Garbage, 200},
                        {"oversized", Mode::Oversized, 200}, {"no answer", Mode::Hangup, 200}};
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  std::size_t recorded = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server.SetMode(c.mode, c.status);
    // Taken before recording, so that two further requests mean one failed attempt and at least
    // one retry for this case.
    const int before = server.Requests();
    RecordSome(3);
    recorded += 3;
    ASSERT_TRUE(TickUntil([&] { return server.Requests() >= before + 2; })) << "tried again";
    EXPECT_GE(delivery->pending(), 3u) << "kept";
    server.SetMode(Mode::Results);
    ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && !delivery->isSending(); }, 20));
    // The total grows by three per case, so an event lost or stored twice shows up in the case
    // that caused it.
    ASSERT_EQ(server.Events().size(), recorded);
  }
  const auto events = server.Events();
  const auto lines = LocalLines(Analytics::FilePath());
  ASSERT_EQ(events.size(), lines.size());
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(AsLine(events[i]), lines[i]);
  // Arrivals counts repeats and Events does not. A batch stored by the slow server after the
  // client gave up is sent again, and must still appear only once.
  EXPECT_GT(server.Arrivals(), events.size()) << "the slow server stored a batch whose answer was lost";
}

// The server away for a while, the game restarted meanwhile: what was
// recorded waits in the store and arrives, in order, once it is back.
TEST_F(DeliveryTest, ServerDownThenBackAcrossARestartGetsEverythingInRecordingOrder) {
  // Nothing listens on this port until the test opens its second server there; the fixture's own
  // server takes no part.
  const int port = CaptureServer::UnusedPort();
  AnalyticsDelivery* delivery = Deliver("http://127.0.0.1:" + std::to_string(port));
  Tick();
  RecordSome(4);
  // The log line shows that an attempt has really failed, so the count below is of events kept
  // after a failure and not merely of events not yet sent.
  ASSERT_TRUE(TickUntil([&] { return testsupport::LogHas("analytics: delivery to"); }));
  EXPECT_EQ(delivery->pending(), 4u);

  StartEngine();  // the game killed and started again, the server still down
  delivery = Deliver("http://127.0.0.1:" + std::to_string(port));
  Tick();
  EXPECT_EQ(delivery->pending(), 4u) << "kept in the store";
  // Recorded behind the four kept from before the restart, so the order of all six shows that old
  // events go first.
  RecordSome(2);
  TickUntil([] { return false; }, 0.3);
  // The store's start-up checks take the file with its outbox as it is.
  EXPECT_EQ(engine::DamageProblem(engine::SqliteDatabaseOf(engine->storage())), "");

  // Opens on the port the delivery has been retrying, so it must recover by itself, with no new
  // event or call to prompt it.
  CaptureServer back(port);
  ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && !delivery->isSending(); }, 20));
  const auto events = back.Events();
  const auto lines = LocalLines(Analytics::FilePath());
  ASSERT_EQ(events.size(), 6u);
  ASSERT_EQ(lines.size(), 6u);
  for (std::size_t i = 0; i < events.size(); ++i) EXPECT_EQ(AsLine(events[i]), lines[i]);
  EXPECT_TRUE(testsupport::LogHas("analytics: delivered again after"));
}

TEST_F(DeliveryTest, EventsRefusedOneByOneAreDroppedAndLoggedTheRestDelivered) {
  server.DropNames({"Refused"});
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  RecordSome(2);
  RecordSome(1, "Refused");
  RecordSome(2);
  // The refused event has to leave the outbox too, or pending would never reach 0.
  ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && !delivery->isSending(); }));
  EXPECT_EQ(server.Events().size(), 4u);
  for (const auto& e : server.Events()) EXPECT_EQ(e["event"], "SelectContent");
  EXPECT_TRUE(testsupport::LogHas("the capture server dropped the event Refused"));
  // Two, one and two events make five arrivals, of which four are stored. A sixth would mean the
  // refused one had been repeated.
  EXPECT_EQ(server.Arrivals(), 5u) << "a dropped event is not sent again";
}

TEST_F(DeliveryTest, ABatchTheServerRefusesForGoodIsDroppedWithALogLine) {
  server.SetMode(Mode::Status, 400);
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  RecordSome(3);
  ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && server.Requests() == 1; }));
  // Longer than the longest retry wait of 0.2 seconds, so a second attempt would have been seen by
  // now.
  TickUntil([] { return false; }, 0.3);
  EXPECT_EQ(server.Requests(), 1) << "not sent again";
  EXPECT_TRUE(testsupport::LogHas("refused a batch of 3 event(s) for good (400"));
}

TEST_F(DeliveryTest, WithTheSwitchOffNothingLeavesTheDeviceAndTheSwitchIsKept) {
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  AnalyticsDelivery::SetSendingOn(false);
  RecordSome(3);
  // Even an explicit flush must respect the switch.
  delivery->Flush();
  TickUntil([] { return false; }, 0.5);
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_EQ(delivery->pending(), 0u) << "nothing recorded while off waits to go later";
  EXPECT_EQ(LocalLines(Analytics::FilePath()).size(), 3u) << "the local lines are kept as ever";

  StartEngine();
  EXPECT_FALSE(AnalyticsDelivery::IsSendingOn()) << "kept across a restart";
  // The fallback passed is 1, so reading 0 proves that the value was really stored.
  EXPECT_EQ(engine::PlayerPrefs::GetInt(AnalyticsDelivery::kSendingKey, 1), 0);
  delivery = Deliver(server.Base());
  Tick();
  RecordSome(1);
  TickUntil([] { return false; }, 0.3);
  EXPECT_EQ(server.Requests(), 0);
  AnalyticsDelivery::SetSendingOn(true);
  // Only this event may arrive. If the one recorded while sending was off had been kept, the
  // server would hold two and the wait would fail.
  RecordSome(1);
  ASSERT_TRUE(TickUntil([&] { return server.Events().size() == 1; }));
}

TEST_F(DeliveryTest, WithoutAnEndpointNothingIsSentAndTheLinesAreKept) {
  AnalyticsDelivery* delivery = Deliver("");
  Tick();
  RecordSome(2);
  TickUntil([] { return false; }, 0.3);
  // Events are not queued either, so none of them would go out later if an endpoint turned up.
  EXPECT_EQ(delivery->pending(), 0u);
  EXPECT_EQ(server.Requests(), 0);
  EXPECT_EQ(LocalLines(Analytics::FilePath()).size(), 2u);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(AnalyticsDelivery::kInstallIdKey)) << "no id is made for nothing";
}

TEST_F(DeliveryTest, BatchesAreBoundedAndTheCappedOutboxReportsWhatItThrewAway) {
  server.SetMode(Mode::Status, 503);
  AnalyticsDelivery* delivery = Deliver(server.Base());
  // With room for five, recording eight pushes out Item0 to Item2, and those three are the count
  // reported later. No Tick runs between recording and the check of pending, so the cap has to be
  // applied as events are recorded.
  delivery->options.maxOutbox = 5;
  delivery->options.maxBatchEvents = 2;
  Tick();
  RecordSome(8);
  EXPECT_EQ(delivery->pending(), 5u);
  server.SetMode(Mode::Results);
  const int before = server.Requests();
  ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && !delivery->isSending(); }));
  // Two, two and one make three requests. More are allowed, because the report of dropped events
  // travels as an event too.
  EXPECT_GE(server.Requests() - before, 3) << "five events two at a time";
  std::vector<std::string> items;
  int reported = 0;
  for (const auto& e : server.Events()) {
    // The report is an ordinary event under a name of its own. Its counts are added up, so the
    // test does not depend on the loss being reported in one piece.
    if (e["event"] == AnalyticsDelivery::kDroppedEventName)
      reported += e["properties"]["Count"].get<int>();
    else
      items.push_back(e["properties"]["Items_Id"]);
  }
  EXPECT_EQ(items, (std::vector<std::string>{"Item3", "Item4", "Item5", "Item6", "Item7"})) << "the oldest went";
  EXPECT_EQ(reported, 3);
  // A further event causes another delivery, which would carry the count a second time if it were
  // not cleared once sent.
  RecordSome(1);
  ASSERT_TRUE(TickUntil([&] { return delivery->pending() == 0 && !delivery->isSending(); }));
  int again = 0;
  for (const auto& e : server.Events()) again += e["event"] == AnalyticsDelivery::kDroppedEventName;
  EXPECT_EQ(again, 1) << "the count is sent once";
}

TEST_F(DeliveryTest, TheDownloadedEndpointReplacesTheConfiguredOneAndIsKept) {
  CaptureServer other;
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  // SetRemoteEndpoint returns the reason for a refusal, or an empty string when the endpoint is
  // taken. The accepted one below is plain http as well, but on loopback.
  EXPECT_NE(delivery->SetRemoteEndpoint(CaptureEndpoint{"http://capture.example.org", "k"}), "")
      << "plain http away from loopback is refused";
  // The host itself would do; the path after it is what gets this one refused.
  EXPECT_NE(delivery->SetRemoteEndpoint(CaptureEndpoint{other.Base() + "/path", "k"}), "");
  EXPECT_EQ(delivery->SetRemoteEndpoint(CaptureEndpoint{other.Base(), CaptureServer::kKey}), "");
  RecordSome(1);
  ASSERT_TRUE(TickUntil([&] { return other.Events().size() == 1; }));
  StartEngine();
  delivery = Deliver(server.Base());
  Tick();
  EXPECT_EQ(delivery->endpoint().host, other.Base()) << "kept for later starts";
  // Passing no endpoint removes the downloaded one, and the configured one applies again.
  EXPECT_EQ(delivery->SetRemoteEndpoint(std::nullopt), "");
  EXPECT_EQ(delivery->endpoint().host, server.Base());
  // Everything went to the other server, so the configured one was never contacted, not even after
  // the restart.
  EXPECT_EQ(server.Requests(), 0);
}

// A store that refuses every save (a read-only file, a full disk) keeps no
// outbox: events wait in memory for the run, and still go.
TEST_F(DeliveryTest, AStoreThatRefusesSavesStillDeliversFromMemory) {
  // Swapped in before the delivery is created, so it never sees a store that can save.
  engine->UseStorage(std::make_unique<engine::SqliteStorage>(
      engine::Database::OpenUnsavable("", "progress cannot be saved this run")));
  AnalyticsDelivery* delivery = Deliver(server.Base());
  Tick();
  RecordSome(3);
  ASSERT_TRUE(TickUntil([&] { return server.Events().size() == 3 && delivery->pending() == 0; }));
  EXPECT_FALSE(delivery->installId().empty()) << "an id for the run, though it cannot be kept";
}

TEST(CaptureFormat, ResultsAreReadPerEventAndAnythingElseIsNoAnswer) {
  using engine::analytics::CaptureResult;
  using engine::analytics::ParseCaptureResults;
  // Covers each word the parser knows, one it does not (e) and an entry that is not an object (f).
  // The doubtful ones become Retry, which keeps the event, where Drop would lose it.
  const auto r = ParseCaptureResults(
      R"({"results":{"a":{"result":"ok"},"b":{"result":"warning","details":"x"},"c":{"result":"drop","details":"d"},)"
      R"("d":{"result":"retry"},"e":{"result":"new-word"},"f":7}})");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->at("a").result, CaptureResult::Ok);
  EXPECT_EQ(r->at("b").result, CaptureResult::Ok);
  EXPECT_EQ(r->at("c").result, CaptureResult::Drop);
  EXPECT_EQ(r->at("c").details, "d");
  EXPECT_EQ(r->at("d").result, CaptureResult::Retry);
  EXPECT_EQ(r->at("e").result, CaptureResult::Retry) << "a word it does not know loses nothing";
  EXPECT_EQ(r->at("f").result, CaptureResult::Retry);
  // Not JSON at all, or JSON without a results object: each must yield no value, and must not
  // throw or pass for a valid answer with no entries.
  for (const char* garbage : {"", "<html>", "[]", R"({"results":[]})", R"({"error":"x"})"})
    EXPECT_FALSE(ParseCaptureResults(garbage)) << garbage;
}

}  // namespace
