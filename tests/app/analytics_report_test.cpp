// scripts/report on the lines of a scripted session of the real game: the
// page shows that session's houses and gold, and names lines it left out.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "app/game_process.h"

namespace {

using tombeck_test::ReadTextFile;
using tombeck_test::RunGame;
using tombeck_test::RunProgram;

// The demo (the Hut built to its end) without its pictures; the gift button,
// whose first tap finds no ad yet and whose second shows one that pays; then a
// second Hut started and abandoned (the question answered yes).
std::string SessionScript() {
  std::string demo = ReadTextFile(tombeck_test::BundledScript("demo.script"));
  std::string out;
  std::istringstream in(demo);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("screenshot", 0) != 0 && line != "quit") out += line + "\n";
  return out +
         "wait 2\nads fill on\ntap _btn_Reward\nwait 2\ntap _btn_Reward\nwait 1\nads reward\nads close\nwait 1\n"
         "tap btn_HouseShop\nwait 1\ntap HouseItem_0\nwait 0.5\ntap btn_BuildPreview\nwait 0.5\n"
         "look_at 0 6 -30\nwait 0.5\ntap btnBuild\nwait 2\ntap _btn_Exit\nwait 0.4\ntap btn_Yes\nwait 1\nquit\n";
}

// The text of the table row that starts with `first` in the page, cells joined by " | ".
std::string Row(const std::string& page, const std::string& first) {
  const std::regex row("<tr><td>" + first + "</td>(.*?)</tr>");
  std::smatch m;
  if (!std::regex_search(page, m, row)) return "";
  return std::regex_replace(m[1].str(), std::regex("</td><td>|<td>|</td>"), " | ");
}

TEST(AnalyticsReport, TheReportOfAScriptedSessionShowsItsHousesAndGold) {
  const std::string dir = tombeck_test::MakeTempDir("tombeck-report-");
  tombeck_test::WriteTextFile(dir + "/session.script", SessionScript());
  const auto run = RunGame({"--headless", "--data-dir", dir + "/data", "--script", dir + "/session.script"}, dir);
  ASSERT_TRUE(run.Succeeded()) << run.Describe();
  const std::string lines = ReadTextFile(dir + "/data/analytics.jsonl");
  ASSERT_NE(lines.find(R"("Success":"Exit_Level")"), std::string::npos) << "the second Hut was left:\n" << lines;

  // A line the report cannot read is named and left out; the rest is drawn.
  tombeck_test::WriteTextFile(dir + "/more.jsonl",
                              "{\"name\":\"LevelStart\",\"parameters\":{\"LevelName\":\"Hut\"},"
                              "\"time\":\"yesterday\"}\nnot json\n");
  const auto report = RunProgram(TOMBECK_SOURCE_DIR "/scripts/report",
                                 {dir + "/data/analytics.jsonl", dir + "/more.jsonl", "-o", dir + "/report.html"}, dir);
  ASSERT_TRUE(report.Succeeded()) << report.Describe();
  EXPECT_NE(report.errors.find("more.jsonl:1: left out"), std::string::npos) << report.errors;
  EXPECT_NE(report.errors.find("more.jsonl:2: not JSON"), std::string::npos) << report.errors;

  const std::string page = ReadTextFile(dir + "/report.html");
  EXPECT_EQ(Row(page, "Hut"), " | 2 | 1 | 1 | ") << "two started, one finished, one left";
  // Gold: the Hut's reward and the gift's 300.
  const std::regex day(R"(<tr><td>(\d{4}-\d\d-\d\d)</td><td>360</td><td>0</td></tr>)");
  EXPECT_TRUE(std::regex_search(page, day)) << "gold earned 360, spent 0 on the session's day";
  EXPECT_NE(page.find("<b>1</b>rewarded ads watched"), std::string::npos);
  EXPECT_NE(page.find("<b>1</b>players"), std::string::npos);
  EXPECT_NE(page.find("<svg"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos) << "nothing runs or is fetched";
  EXPECT_EQ(page.find("http"), std::string::npos) << "self-contained";
}

}  // namespace
