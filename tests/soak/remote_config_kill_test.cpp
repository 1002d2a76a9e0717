// The remote configuration record against the real game binary, headless.
//
// A loopback server serves a record with a newer version_code, which the
// game keeps and saves with the player document. The game is killed with
// SIGKILL at a random moment 0-300 ms after the server has sent the whole
// response: before the game has read it, between reading and saving, during
// the save, or after. The save comes a few milliseconds after the response
// (3-8 ms here under the sanitizers), so three kills in four fall in its
// first 10 ms. Checked on the folder as the next start finds it:
//   - the document parses and nothing was kept aside as unreadable;
//   - its "appinfor" record is the one stored before, whole, or the served
//     one, whole (every member of a served record differs from the stored
//     one, so a mix shows);
//   - the other records are as they were;
//   - a start without the remote host reaches the start screen, plays its
//     script to the end, exits 0 and keeps the record it found.
// Then starts against hostile servers (a trickle, an endless body) reach the
// start screen and finish their scripts with the document unchanged.
// 12 kills in the normal run; TOMBECK_LONG=1 makes it 200.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <random>
#include <sstream>

#include "engine/net/test_http_server.h"
#include "soak/saved_game.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using soaktest::SavedGame;
using testsupport::ChildProcess;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

constexpr const char* kPath = "/Adc/tombeck_android.json";
constexpr const char* kStartScreen = "text btnStart: PLAY";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The record route: serves whatever record is set and notes when it has
// sent the whole response.
class RecordServer {
 public:
  RecordServer() {
    http.Route(kPath, [this](test_http::Connection& c) {
      std::string record;
      {
        std::lock_guard lock(mutex_);
        record = record_;
      }
      if (!c.Send(test_http::Response(200, record))) return;
      std::lock_guard lock(mutex_);
      served_ = Clock::now();
    });
  }
  void Set(const std::string& record) {
    std::lock_guard lock(mutex_);
    record_ = record;
    served_.reset();
  }
  std::optional<Clock::time_point> served() const {
    std::lock_guard lock(mutex_);
    return served_;
  }

 private:
  mutable std::mutex mutex_;
  std::string record_;
  std::optional<Clock::time_point> served_;

 public:
  test_http::TestHttpServer http;  // last: its threads stop before the members above go
};

class RemoteConfigKillTest : public ::testing::Test {
 protected:
  RemoteConfigKillTest() : data_(folder_.str() + "/data") {}

  std::vector<std::string> Args(const std::string& script, const std::string& host) const {
    std::vector<std::string> args = {"--headless", "--data-dir", data_, "--script", script};
    if (!host.empty()) args.insert(args.end(), {"--remote-config-host", host});
    return args;
  }
  std::string WriteScript(const std::string& name, const std::string& text) const {
    const std::string path = folder_.str() + "/" + name;
    std::ofstream(path) << text;
    return path;
  }
  std::string ErrorsPath() const { return folder_.str() + "/stderr.txt"; }

  void ExpectNoSanitizerReport(const std::string& what) const {
    const std::string text = ReadFile(ErrorsPath());
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"})
      EXPECT_EQ(text.find(report), std::string::npos) << what << ":\n" << text;
  }

  // A start that looks at the start screen and quits; `host` empty: none.
  // Returns what it printed. Expects it to end by itself, cleanly.
  std::vector<std::string> PlayToTheEnd(const std::string& what, const std::string& host = {},
                                        const std::string& extra = {}) {
    const std::string script = WriteScript("start.script", "wait 2.5\ntext btnStart\n" + extra + "quit\n");
    ChildProcess game(TOMBECK_BINARY_DIR "/src/app/tombeck", Args(script, host),
                      ChildProcess::Options::Lines(ErrorsPath()));
    std::vector<std::string> lines;
    const auto giveUp = game.hasStarted() + std::chrono::seconds(60);
    while (auto line = game.ReadLine(giveUp)) lines.push_back(*line);
    if (!game.ended() && Clock::now() >= giveUp) ADD_FAILURE() << what << ": no end after 60 s";
    const int status = game.Wait();
    std::string printed;
    for (const auto& l : lines) printed += l + "\n";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << what << " ended with " << testsupport::DescribeStatus(status) << ":\n"
        << printed << ReadFile(ErrorsPath());
    EXPECT_NE(std::find(lines.begin(), lines.end(), kStartScreen), lines.end())
        << what << " did not reach the start screen:\n"
        << printed;
    for (const auto& l : lines) EXPECT_NE(l.rfind("tombeck: script ", 0), 0u) << what << ": " << l;
    ExpectNoSanitizerReport(what);
    return lines;
  }

  SavedGame Saved(const std::string& what) const {
    SavedGame saved = soaktest::ReadSavedGame(data_);
    EXPECT_TRUE(saved.exists) << what << ": no document";
    EXPECT_TRUE(saved.problem.empty()) << what << ": " << saved.problem;
    EXPECT_TRUE(saved.keptAside.empty()) << what << ": a document was kept aside as unreadable";
    return saved;
  }

  testsupport::TempDir folder_;
  const std::string data_;  // the game's folder; scripts and logs sit beside it
};

bool LongMode() {
  const char* v = std::getenv("TOMBECK_LONG");
  return v && std::string(v) == "1";
}

// A record every member of which differs from the stored one, with a higher version_code.
std::string NewerRecord(const json& stored, int run, int version_code) {
  json record = json::object();
  for (const auto& [key, value] : stored.items()) record[key] = key + " of run " + std::to_string(run);
  record["version_code"] = std::to_string(version_code);
  return record.dump();
}

TEST_F(RemoteConfigKillTest, AKillDuringTheFetchAndSaveLeavesOneWholeRecord) {
  const int kills = LongMode() ? 200 : 12;
  std::mt19937 rng(20260117u);
  RecordServer server;
  PlayToTheEnd("the first start");
  SavedGame before = Saved("the first start");
  ASSERT_TRUE(before.exists && before.doc.contains("appinfor"));
  ASSERT_FALSE(::testing::Test::HasFailure());
  // The headless host runs game time as fast as it can (a minute in about
  // half a second here): the game must outlast the latest kill by far.
  const std::string holdOn = WriteScript("hold.script", "wait 3600\nquit\n");
  int keptOld = 0, keptNew = 0;

  for (int run = 0; run < kills; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const json old = before.doc["appinfor"];
    const std::string served = NewerRecord(old, run, 2 + run);
    server.Set(served);
    // Three kills in four near the save, the rest anywhere in the 300 ms; the
    // first one late, so that at least one run is sure to have saved.
    std::uniform_int_distribution<int> nearTheSave(0, 10'000), anywhere(0, 300'000), late(150'000, 300'000);
    const auto delay = std::chrono::microseconds(run == 0         ? late(rng)
                                                 : rng() % 4 != 0 ? nearTheSave(rng)
                                                                  : anywhere(rng));

    {
      ChildProcess game(TOMBECK_BINARY_DIR "/src/app/tombeck", Args(holdOn, server.http.Base()),
                        ChildProcess::Options::Lines(ErrorsPath()));
      const auto giveUp = game.hasStarted() + std::chrono::seconds(30);
      std::optional<Clock::time_point> sent;
      while (!(sent = server.served()) && !game.ended() && Clock::now() < giveUp)
        game.ReadLine(Clock::now() + std::chrono::milliseconds(2));
      ASSERT_TRUE(sent) << "the game never fetched the record";
      while (game.ReadLine(*sent + delay)) {
      }
      ASSERT_TRUE(game.Kill()) << "the game ended before the kill: " << testsupport::DescribeStatus(game.status());
      ExpectNoSanitizerReport("the killed start");
    }

    const SavedGame found = Saved("after the kill");
    ASSERT_FALSE(::testing::Test::HasFailure());
    const json record = found.doc.value("appinfor", json());
    const bool isOld = record == old, isNew = record == json::parse(served);
    EXPECT_TRUE(isOld || isNew) << "killed " << delay.count()
                                << " us after the response; the record is neither the old "
                                << "one nor the served one:\n"
                                << record.dump() << "\nold: " << old.dump() << "\nserved: " << served;
    keptOld += isOld;
    keptNew += isNew;
    for (const char* other : {"info", "inventory", "playerBuilder"})
      EXPECT_EQ(found.doc.value(other, json()), before.doc.value(other, json())) << other;

    PlayToTheEnd("the start after the kill");
    before = Saved("the start after the kill");
    EXPECT_EQ(before.doc.value("appinfor", json()), record) << "the next start kept the record it found";
    if (::testing::Test::HasFailure()) return;
  }
  std::printf("remote config kills: %d, the old record kept %d times, the new one %d times\n", kills, keptOld, keptNew);
  RecordProperty("kept_old", keptOld);
  RecordProperty("kept_new", keptNew);
  EXPECT_GT(keptNew, 0) << "no run got as far as saving the served record: the kills test nothing";
}

TEST_F(RemoteConfigKillTest, AHostileServerDoesNotHoldUpTheStart) {
  PlayToTheEnd("the first start");
  const SavedGame before = Saved("the first start");
  ASSERT_FALSE(::testing::Test::HasFailure());
  const std::string newer = NewerRecord(before.doc["appinfor"], 0, 99);

  struct Case {
    const char* what;
    test_http::Handler serve;
    const char* logged;  // in the game's log at the quit; "" while the fetch is still running then
  };
  const Case cases[] = {
      {"a trickle",
       [&](test_http::Connection& c) {
         c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(newer.size()) + "\r\nConnection: close\r\n\r\n");
         for (char ch : newer)
           if (!c.Send(std::string(1, ch)) || !c.Sleep(std::chrono::milliseconds(200))) break;
       },
       ""},
      {"an endless body",
       [&](test_http::Connection& c) {
         c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + newer.substr(0, newer.size() - 1) + ",\"x\":\"");
         const std::string chunk(16 * 1024, 'x');
         while (c.Send(chunk)) {
         }
       },
       "failed (body too large)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test_http::TestHttpServer hostile;
    hostile.Route(kPath, c.serve);
    const std::string log = folder_.str() + "/log.txt";
    std::filesystem::remove(log);
    PlayToTheEnd(c.what, hostile.Base(), "log " + log + "\n");
    EXPECT_EQ(hostile.Hits(kPath), 1) << "the game did not ask the hostile server";
    EXPECT_EQ(Saved(c.what).doc, before.doc);
    const std::string logText = ReadFile(log);
    if (*c.logged) {
      EXPECT_NE(logText.find(c.logged), std::string::npos) << logText;
    }
  }
}

}  // namespace
