// The analytics delivery against the real game binary, headless, killed with
// SIGKILL at random moments while it records events (the house shop opened
// and closed, one event each) and uploads them to the tests' capture server
// (support/capture_server.h), which answers some runs at once, some too late
// (the events stored, the answer lost) and some not at all. Every run starts
// on the folder the last one left. After a last run that may end by itself:
//   - every line of the folder's analytics.jsonl arrived once, with its name,
//     parameters and time, in the order recorded; nothing else arrived;
//   - copies sent again after a kill carried the uuid they first had (the
//     server told them apart: more arrivals than events);
//   - no run reports a sanitizer error.
// 8 kills in the normal run; TOMBECK_LONG=1 makes it 60.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/capture_server.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using testsupport::CaptureServer;
using testsupport::ChildProcess;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<nlohmann::json> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<nlohmann::json> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

nlohmann::json AsLine(const nlohmann::json& event) {
  nlohmann::json line{{"name", event["event"]}};
  if (!event["properties"].empty()) line["parameters"] = event["properties"];
  line["time"] = event["timestamp"];
  return line;
}

// The shop opened and closed `times` times, each a few thousand frames
// apart: the headless host runs frames as fast as it can, and the uploads
// need real time to happen between the taps (about half a second here).
std::string ShopScript(int times) {
  std::string s = "wait 2.5\ntap btnStart\nwait 3\n";
  for (int k = 0; k < times; ++k) s += "tap btn_HouseShop\nframes 1500\ntap btnExit\nframes 1500\n";
  return s + "quit\n";
}

TEST(AnalyticsKillStorm, EveryEventArrivesOnceByUuidAfterKillsDuringUploads) {
  const bool longMode = std::getenv("TOMBECK_LONG") && std::string(std::getenv("TOMBECK_LONG")) == "1";
  const int kills = longMode ? 60 : 8;
  testsupport::TempDir work;
  const std::string dir = work.str() + "/data";
  std::filesystem::create_directories(dir);
  CaptureServer server;
  {
    std::ofstream(dir + "/settings.cfg") << "analytics-host = " << server.Base()
                                         << "\nanalytics-key = " << CaptureServer::kKey << "\n";
  }
  std::mt19937 rng(std::random_device{}());
  const std::string script = work.str() + "/shop.script";
  { std::ofstream(script) << ShopScript(60); }

  auto play = [&](const std::string& scriptPath, std::optional<Clock::duration> killAfter, int run) {
    const std::string errors = work.str() + "/run" + std::to_string(run) + ".stderr";
    ChildProcess game(TOMBECK_BINARY_DIR "/src/app/tombeck", {"--headless", "--data-dir", dir, "--script", scriptPath},
                      ChildProcess::Options::Lines(errors));
    const auto giveUp = game.hasStarted() + std::chrono::seconds(120);
    const auto killAt = killAfter ? game.hasStarted() + *killAfter : giveUp;
    while (game.ReadLine(std::min(killAt, giveUp))) {
    }
    bool killed = false;
    if (!game.ended()) killed = game.Kill();
    const std::string stderrText = ReadFile(errors);
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:"})
      EXPECT_EQ(stderrText.find(report), std::string::npos) << "run " << run << ":\n" << stderrText;
    return killed;
  };

  const CaptureServer::Mode modes[] = {CaptureServer::Mode::Results, CaptureServer::Mode::Slow,
                                       CaptureServer::Mode::Hangup};
  int killed = 0;
  for (int run = 0; run < kills * 2 && killed < kills; ++run) {
    // Every third run the answers come too late: killed after its first
    // upload (two seconds after its first event), its batch goes again.
    const CaptureServer::Mode mode = modes[run % 3];
    server.SetMode(mode);
    const int from = mode == CaptureServer::Mode::Slow ? 3000 : 1000;
    const auto after = std::chrono::milliseconds(from + static_cast<int>(rng() % 6000));
    killed += play(script, after, run);
  }
  EXPECT_EQ(killed, kills) << "runs ended by themselves before their kill";

  // The server answers again; a run that records nothing sends what waits.
  server.SetMode(CaptureServer::Mode::Results);
  const std::string drain = work.str() + "/drain.script";
  { std::ofstream(drain) << "wait 2.5\nframes 20000\nquit\n"; }
  const auto lines = Lines(dir + "/analytics.jsonl");
  ASSERT_GT(lines.size(), 10u);
  for (int run = 0; run < 5 && server.Events().size() < lines.size(); ++run) play(drain, std::nullopt, 100 + run);

  const auto events = server.Events();
  ASSERT_EQ(events.size(), lines.size()) << "every line once, nothing else";
  for (std::size_t i = 0; i < lines.size(); ++i) ASSERT_EQ(AsLine(events[i]), lines[i]) << "event " << i;
  EXPECT_GT(server.Arrivals(), events.size()) << "copies sent again were recognised by their uuid";
}

}  // namespace
