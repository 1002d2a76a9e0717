/*
 * Sends events through the static Analytics calls while an engine runs, then checks where each one
 * ended up: in the file under the data folder, in a caller's sink, or in memory alone. The fixture
 * gives each test its own temporary folder, an empty debug log and, at the end, no line sink. The
 * file is read back while the engine that wrote it is still running, so a line has to be on disk
 * by the time its event has been accepted.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analytics/analytics.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "platform/desktop/desktop_backends.h"
#include "support/temp_dir.h"

using engine::analytics::Analytics;
using engine::analytics::AnalyticsResult;

namespace {

// The newline is stripped from each entry, so entries compare directly with ToJsonLine's text. A
// file that can't be opened gives an empty list, which a test sees as zero lines.
std::vector<std::string> Lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class AnalyticsTest : public ::testing::Test {
 protected:
  // The log is class-wide, so lines left by an earlier test would otherwise be counted among the
  // warnings below.
  AnalyticsTest() { engine::Debug::Clear(); }
  // A sink may capture a test's local variables. A failed ASSERT returns early and skips the
  // test's own removal, so the sink is also dropped here, before the next test sends events into a
  // dead capture.
  ~AnalyticsTest() override { Analytics::SetLineSink({}); }
  testsupport::TempDir dir;
};

TEST_F(AnalyticsTest, EachEventIsOneJsonLineWithParametersInTheirOrder) {
  engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
  EXPECT_EQ(Analytics::CustomEvent("SpendVirtualCurrency",
                                   {{"Item_Name", "Build_Now"}, {"VirtualCurrencyName", "Gold"}, {"Currency", 15}}),
            AnalyticsResult::Ok);
  EXPECT_EQ(Analytics::CustomEvent("TutorialBegin"), AnalyticsResult::Ok);
  EXPECT_EQ(Analytics::CustomEvent("Odd", {{"text", "line\nbreak \"quoted\""}, {"real", 2.5}, {"flag", true}}),
            AnalyticsResult::Ok);

  const auto lines = Lines(Analytics::FilePath());
  // Three events must give three lines even though one text holds a newline: it has to be escaped,
  // as a raw one would make four.
  ASSERT_EQ(lines.size(), 3u);
  // The ordered type keeps keys as they stand in the text. The plain json type sorts them, which
  // would put "Currency" first and hide the order being checked.
  std::vector<nlohmann::ordered_json> events;
  for (const auto& line : lines) events.push_back(nlohmann::ordered_json::parse(line));

  EXPECT_EQ(events[0]["name"], "SpendVirtualCurrency");
  std::vector<std::string> keys;
  for (const auto& [key, value] : events[0]["parameters"].items()) keys.push_back(key);
  EXPECT_EQ(keys, (std::vector<std::string>{"Item_Name", "VirtualCurrencyName", "Currency"}));
  EXPECT_TRUE(events[0]["parameters"]["Currency"].is_number_integer());
  EXPECT_EQ(events[0]["parameters"]["Currency"], 15);
  EXPECT_FALSE(events[1].contains("parameters")) << "sent without a map";
  EXPECT_EQ(events[2]["parameters"]["text"], "line\nbreak \"quoted\"");
  EXPECT_EQ(events[2]["parameters"]["flag"], true);
  for (const auto& e : events) {
    ASSERT_TRUE(e["time"].is_string());
    // The time differs on each run, so only its type and its 24-character length are compared.
    EXPECT_EQ(e["time"].get<std::string>().size(), std::string("2026-01-01T00:00:00.000Z").size());
  }

  const auto& recent = Analytics::RecentEvents();
  ASSERT_EQ(recent.size(), 3u);
  EXPECT_FALSE(recent[1].parameters.has_value());
  EXPECT_EQ(engine::analytics::ToJsonLine(recent[0]), lines[0]);
}

TEST_F(AnalyticsTest, EventsAppendAcrossRuns) {
  {
    // The scope ends the first engine before the second opens the same folder. Two lines at the
    // end show that the second run added to the file instead of truncating it.
    engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
    Analytics::CustomEvent("LevelStart", {{"LevelName", "House 1"}});
  }
  engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
  Analytics::CustomEvent("LevelEnd", {{"LevelName", "House 1"}, {"Success", "Finish"}});
  EXPECT_EQ(Lines(Analytics::FilePath()).size(), 2u);
}

TEST_F(AnalyticsTest, WithoutAWritableFolderEventsStayInMemory) {
  {
    engine::Engine engine;  // no data folder
    EXPECT_EQ(Analytics::FilePath(), "");
    EXPECT_EQ(Analytics::CustomEvent("JoinGroup", {{"GroupId", "g"}}), AnalyticsResult::Ok);
  }
  // A regular file in the path stops "blocker/data" from being created under it, whatever rights
  // the user running the tests has. The temporary stream closes at the end of this statement, so
  // the file exists before the engine starts.
  std::ofstream(dir.path() / "blocker") << "a file where a folder should be";
  engine::Engine engine(platform::DesktopEngineOptions((dir.path() / "blocker" / "data").string()));
  Analytics::CustomEvent("A");
  Analytics::CustomEvent("B");
  EXPECT_EQ(Analytics::RecentEvents().size(), 2u) << "this engine's; the first one's memory went with it";
  // The log spans both engines, so the count of one also shows that the engine without a data
  // folder gave no such warning.
  int warnings = 0;
  for (const auto& line : engine::Debug::Lines())
    if (line.level == engine::LogLevel::Warning && line.text.find("analytics") != std::string::npos) ++warnings;
  EXPECT_EQ(warnings, 1) << "one line for the file, not one per event";
}

TEST_F(AnalyticsTest, ASinkTakesTheFilesLinesInOrderUntilItIsRemoved) {
  engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
  std::vector<std::string> sunk;
  Analytics::SetLineSink([&](const std::string& line) { sunk.push_back(line); });
  Analytics::CustomEvent("LevelStart", {{"LevelName", "Hut"}});
  Analytics::CustomEvent("TutorialBegin");
  EXPECT_EQ(Analytics::CustomEvent(""), AnalyticsResult::InvalidData);
  Analytics::CustomEvent("EarnVirtualCurrency", {{"VirtualCurrencyName", "Gold"}, {"Currency", 40}});

  // This refers to the live list, not a copy: after the later LevelEnd event, recent.back() is
  // that event.
  const auto& recent = Analytics::RecentEvents();
  ASSERT_EQ(recent.size(), 3u);
  ASSERT_EQ(sunk.size(), 3u) << "one line an event, none for the refused one";
  for (std::size_t i = 0; i < sunk.size(); ++i) EXPECT_EQ(sunk[i], engine::analytics::ToJsonLine(recent[i]));
  EXPECT_FALSE(std::filesystem::exists(Analytics::FilePath())) << "the sink takes the place of the file";

  Analytics::SetLineSink({});
  Analytics::CustomEvent("LevelEnd", {{"LevelName", "Hut"}, {"Success", "Finish"}});
  EXPECT_EQ(sunk.size(), 3u);
  // The file holds LevelEnd alone, so the three lines the sink took are not written late once it
  // is removed.
  EXPECT_EQ(Lines(Analytics::FilePath()), (std::vector<std::string>{engine::analytics::ToJsonLine(recent.back())}));
}

TEST_F(AnalyticsTest, NamelessEventsAreRefusedAndMemoryIsBounded) {
  engine::Engine engine;
  EXPECT_EQ(Analytics::CustomEvent(""), AnalyticsResult::InvalidData);
  EXPECT_TRUE(Analytics::RecentEvents().empty());
  // Names run from E0 to E(kMaxRecent + 4). Five more than the limit pushes out the oldest five,
  // E0 to E4, which leaves E5 at the front.
  for (std::size_t i = 0; i < Analytics::kMaxRecent + 5; ++i) Analytics::CustomEvent("E" + std::to_string(i));
  EXPECT_EQ(Analytics::RecentEvents().size(), Analytics::kMaxRecent);
  EXPECT_EQ(Analytics::RecentEvents().front().name, "E5");
}

}  // namespace
