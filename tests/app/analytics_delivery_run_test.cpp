// The real game's analytics delivery, headless: a new player plays the demo
// (a house built to its end) with settings.cfg naming the tests' capture
// server, and every event of its analytics.jsonl arrives once.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/game_process.h"
#include "support/capture_server.h"

namespace {

using testsupport::CaptureServer;

TEST(AnalyticsDeliveryRun, ANewPlayersEventsArriveWithTheNamesKeysAndValuesOfItsLines) {
  CaptureServer server;
  const std::string dir = tombeck_test::MakeTempDir("tombeck-delivery-");
  std::filesystem::create_directories(dir + "/data");
  tombeck_test::WriteTextFile(dir + "/data/settings.cfg",
                              "analytics-host = " + server.Base() + "\nanalytics-key = " + CaptureServer::kKey + "\n");
  // The demo without its pictures, then frames enough for the last batch to
  // go: the batch waits two seconds of real time for more, and the headless
  // host runs frames as fast as it can (some 6,000 a second here).
  std::string script;
  std::istringstream demo(tombeck_test::ReadTextFile(tombeck_test::BundledScript("demo.script")));
  for (std::string line; std::getline(demo, line);)
    if (line.rfind("screenshot", 0) != 0 && line != "quit") script += line + "\n";
  tombeck_test::WriteTextFile(dir + "/play.script", script + "frames 40000\nquit\n");
  const auto run =
      tombeck_test::RunGame({"--headless", "--data-dir", dir + "/data", "--script", dir + "/play.script"}, dir);
  ASSERT_TRUE(run.Succeeded()) << run.Describe();

  std::vector<nlohmann::json> lines;
  std::istringstream text(tombeck_test::ReadTextFile(dir + "/data/analytics.jsonl"));
  for (std::string line; std::getline(text, line);) lines.push_back(nlohmann::json::parse(line));
  std::set<std::string> names;
  for (const auto& l : lines) names.insert(l["name"]);
  EXPECT_EQ(names,
            (std::set<std::string>{"SelectContent", "LevelStart", "LevelUp", "LevelEnd", "EarnVirtualCurrency"}));

  const auto events = server.Events();
  ASSERT_EQ(events.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    nlohmann::json asLine{
        {"name", events[i]["event"]}, {"parameters", events[i]["properties"]}, {"time", events[i]["timestamp"]}};
    EXPECT_EQ(asLine, lines[i]) << "event " << i;
  }
  EXPECT_EQ(server.Arrivals(), events.size()) << "none sent twice";
}

}  // namespace
