// The bundled scripts played by the real game binary on the headless host,
// each in a fresh data folder, checked through the player documents they dump
// and the lines they print. The runs are slow (the world is generated and
// meshed at every start), so the suite starts every run its selected tests
// need at once, in parallel, and each test waits for its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/game_process.h"

namespace {

using nlohmann::json;
using tombeck_test::GameRun;

// The Hut (house row 0): 3 x 4 x 3 with a door and windows, 32 cells; building
// it pays 60 gold and 30 experience, and 30 experience is level 2 (from 25).
constexpr int kHutCells = 32;
constexpr int kHutGold = 60;
constexpr int kHutExperience = 30;

using Cell = std::tuple<double, double, double>;

Cell CellOf(const json& v) { return {v.at("x").get<double>(), v.at("y").get<double>(), v.at("z").get<double>()}; }

// A dumped player document, read the way the tests look at it.
struct Document {
  json doc;

  int gold() const { return doc.at("inventory").at("potion"); }
  int experience() const { return doc.at("inventory").at("experience"); }
  int level() const { return doc.at("inventory").at("level"); }
  const json& builder() const { return doc.at("playerBuilder"); }
  std::size_t houses() const { return builder().at("modelBuilders").size(); }
  std::size_t pending() const { return builder().at("posBuilder").size(); }
  std::size_t built() const { return builder().at("posComplete").size(); }
  int rotation() const { return builder().at("rotationModel"); }
  int houseIndex() const { return builder().at("numberModel"); }
  std::string houseName() const { return builder().at("modelInFormation").at("name"); }
  Cell lastHouseCentre() const { return CellOf(builder().at("modelBuilders").back().at("centerPos")); }
  std::set<Cell> cells(const char* list) const {
    std::set<Cell> out;
    for (const auto& c : builder().at(list)) out.insert(CellOf(c));
    return out;
  }
};

struct PlayedRun {
  std::string dir;
  std::vector<GameRun> steps;  // one per game start, in order

  // The dump FILE of the run's scripts, or a failure naming it.
  Document Dump(const std::string& file) const {
    const std::string text = tombeck_test::ReadTextFile(dir + "/" + file);
    Document d{json::parse(text, nullptr, false)};
    if (d.doc.is_discarded() || !d.doc.is_object())
      throw std::runtime_error(file + " is missing or not a player document: '" + text.substr(0, 200) + "'");
    return d;
  }
  std::string Output() const {
    std::string all;
    for (const auto& s : steps) all += s.output;
    return all;
  }
};

std::string SummaryErrors(const GameRun& run) {
  // "tombeck: 105 log lines, 0 errors"
  for (const auto& line : tombeck_test::LinesStartingWith(run.output, "tombeck: ")) {
    const auto comma = line.find(" log lines, ");
    if (comma != std::string::npos) return line.substr(comma + 12);
  }
  return "no summary line";
}

std::vector<std::string> Headless(const std::string& script) {
  return {"--headless", "--data-dir", "data", "--script", script};
}

PlayedRun PlayScripts(const std::vector<std::string>& scripts) {
  PlayedRun run{tombeck_test::MakeTempDir("tombeck-e2e"), {}};
  for (const auto& script : scripts) {
    run.steps.push_back(tombeck_test::RunGame(Headless(script), run.dir));
    if (!run.steps.back().Succeeded()) break;
  }
  return run;
}

// The restart: quit_midway.script, then resume.script in the same data folder,
// with a look at every cell built before the quit spliced in after resume's
// first dump, so the run shows whether those blocks came back with the world.
PlayedRun QuitAndResume() {
  PlayedRun run = PlayScripts({tombeck_test::BundledScript("quit_midway.script")});
  if (!run.steps.back().Succeeded()) return run;
  std::string probes;
  try {
    for (const auto& [x, y, z] : run.Dump("10-before-quit.json").cells("posComplete"))
      probes += "voxel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
  } catch (const std::exception&) {
    return run;  // the test reports the missing dump
  }
  std::string resume = tombeck_test::ReadTextFile(tombeck_test::BundledScript("resume.script"));
  const std::string marker = "dump 11-resumed.json\n";
  const auto at = resume.find(marker);
  if (at == std::string::npos) {
    run.steps.push_back({});
    run.steps.back().errors = "resume.script has no line '" + marker + "'";
    return run;
  }
  resume.insert(at + marker.size(), probes);
  const std::string probed = run.dir + "/resume-with-probes.script";
  tombeck_test::WriteTextFile(probed, resume);
  run.steps.push_back(tombeck_test::RunGame(Headless(probed), run.dir));
  return run;
}

// A house tried over a finished one: build_hut.script, then build_over.script
// in the same data folder with a look at every cell of the Hut spliced in at
// each "# look" line, so the run shows each cell's block before and after.
PlayedRun BuildOver() {
  PlayedRun run = PlayScripts({tombeck_test::BundledScript("build_hut.script")});
  if (!run.steps.back().Succeeded()) return run;
  std::string probes;
  try {
    for (const auto& [x, y, z] : run.Dump("01-hut-reserved.json").cells("posBuilder"))
      probes += "voxel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z) + "\n";
  } catch (const std::exception&) {
    return run;  // the test reports the missing dump
  }
  std::string over = tombeck_test::ReadTextFile(tombeck_test::BundledScript("build_over.script"));
  const std::string marker = "# look\n";
  for (auto at = over.find(marker); at != std::string::npos; at = over.find(marker, at + probes.size()))
    over.replace(at, marker.size(), probes);
  const std::string probed = run.dir + "/build-over-with-looks.script";
  tombeck_test::WriteTextFile(probed, over);
  run.steps.push_back(tombeck_test::RunGame(Headless(probed), run.dir));
  return run;
}

const std::map<std::string, std::function<PlayedRun()>>& RunsByTest() {
  static const std::map<std::string, std::function<PlayedRun()>> runs = {
      {"NewPlayerBuildsTheirFirstHouse",
       [] { return PlayScripts({tombeck_test::BundledScript("new_player.script")}); }},
      {"AbandonedConstructionLeavesNoHouseBehind",
       [] { return PlayScripts({tombeck_test::BundledScript("abandon.script")}); }},
      {"QuitMidwayThenResumeFinishesTheHouse", QuitAndResume},
      {"TouchOnlyBuildStrikesACellBackAndFinishes",
       [] { return PlayScripts({tombeck_test::BundledScript("touch_build.script")}); }},
      {"ASecondHouseOverAFinishedOneLeavesEveryBlock", BuildOver},
      {"ControlsStayWithThePlayer", [] { return PlayScripts({tombeck_test::BundledScript("controls.script")}); }},
  };
  return runs;
}

class ScriptedRunTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const testing::TestSuite* suite = testing::UnitTest::GetInstance()->current_test_suite();
    for (int i = 0; suite && i < suite->total_test_count(); ++i) {
      const testing::TestInfo* info = suite->GetTestInfo(i);
      auto it = RunsByTest().find(info->name());
      if (info->should_run() && it != RunsByTest().end())
        pending_[info->name()] = std::async(std::launch::async, it->second);
    }
  }
  static void TearDownTestSuite() { pending_.clear(); }

  // This test's run, every step of it succeeded (else the test stops here).
  void Play() {
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    auto it = pending_.find(name);
    ASSERT_NE(it, pending_.end()) << "no run for " << name;
    run_ = it->second.get();
    pending_.erase(it);
    ASSERT_FALSE(run_.steps.empty());
    for (const auto& step : run_.steps) {
      ASSERT_TRUE(step.Succeeded()) << "in " << run_.dir << ": " << step.Describe();
      EXPECT_EQ(SummaryErrors(step), "0 errors") << step.output;
    }
  }

  void TearDown() override {
    // A failed run's folder stays for a look.
    if (!run_.dir.empty() && !HasFailure()) std::filesystem::remove_all(run_.dir);
    if (HasFailure() && !run_.dir.empty()) std::cerr << "the run's files are in " << run_.dir << "\n";
  }

  Document Dump(const std::string& file) {
    try {
      return run_.Dump(file);
    } catch (const std::exception& e) {
      ADD_FAILURE() << e.what();
      return Document{json::parse(R"({"inventory":{},"playerBuilder":{}})")};
    }
  }

  static void ExpectNewGame(const Document& d) {
    EXPECT_EQ(d.gold(), 0);
    EXPECT_EQ(d.experience(), 0);
    EXPECT_EQ(d.level(), 1);
    EXPECT_EQ(d.houses(), 0u);
    EXPECT_EQ(d.pending(), 0u);
  }

  static void ExpectHutPaidOut(const Document& d) {
    EXPECT_EQ(d.gold(), kHutGold);
    EXPECT_EQ(d.experience(), kHutExperience);
    EXPECT_EQ(d.level(), 2);
    EXPECT_EQ(d.houses(), 1u) << "the finished house keeps its place";
    EXPECT_EQ(d.pending(), 0u);
    EXPECT_EQ(d.built(), 0u);
    EXPECT_EQ(d.houseIndex(), -1);
    EXPECT_EQ(d.houseName(), "not_have");
  }

  PlayedRun run_;
  static inline std::map<std::string, std::future<PlayedRun>> pending_;
};

TEST_F(ScriptedRunTest, NewPlayerBuildsTheirFirstHouse) {
  ASSERT_NO_FATAL_FAILURE(Play());
  ExpectNewGame(Dump("00-start-screen.json"));
  ExpectNewGame(Dump("01-in-game.json"));

  const Document reserved = Dump("02-site-reserved.json");
  EXPECT_EQ(reserved.houses(), 1u);
  EXPECT_EQ(reserved.pending(), static_cast<std::size_t>(kHutCells));
  EXPECT_EQ(reserved.built(), 0u);
  EXPECT_EQ(reserved.rotation(), 90) << "btnRotate turned the preview a quarter before the build";
  EXPECT_EQ(reserved.houseIndex(), 0);
  EXPECT_EQ(reserved.houseName(), "Hut");

  const Document half = Dump("03-half-built.json");
  EXPECT_EQ(half.built(), 16u);
  EXPECT_EQ(half.pending(), 16u);
  std::set<Cell> all = half.cells("posBuilder");
  all.merge(half.cells("posComplete"));
  EXPECT_EQ(all, reserved.cells("posBuilder")) << "every laid cell comes from the reserved house";
  EXPECT_EQ(half.gold(), 0) << "nothing is paid before the last block";

  ExpectHutPaidOut(Dump("04-complete.json"));
  // The HUD shows it: the same lines before and after the house, and the
  // build-complete panel what the last tap earned and the level it brought.
  EXPECT_EQ(tombeck_test::LinesStartingWith(run_.Output(), "text "),
            (std::vector<std::string>{"_Text_Gold: 0$", "_Text_Level: Lv.1", "_Text_Gold: 60$", "_Text_Level: Lv.2",
                                      "_txt_Complete_Reward: +60$    +30 exp", "_txt_Complete_Level: Level 2!"}));
}

TEST_F(ScriptedRunTest, AbandonedConstructionLeavesNoHouseBehind) {
  ASSERT_NO_FATAL_FAILURE(Play());
  const Document underWay = Dump("01-under-way.json");
  EXPECT_EQ(underWay.houses(), 1u);
  EXPECT_EQ(underWay.built(), 5u);
  EXPECT_EQ(underWay.pending(), static_cast<std::size_t>(kHutCells - 5));

  const Document abandoned = Dump("02-abandoned.json");
  ExpectNewGame(abandoned);
  EXPECT_EQ(abandoned.built(), 0u);
  EXPECT_EQ(abandoned.houseIndex(), -1);
  EXPECT_EQ(abandoned.rotation(), 0);
  EXPECT_EQ(abandoned.houseName(), "not_have");
  const std::string events = tombeck_test::ReadTextFile(run_.dir + "/02-events.jsonl");
  EXPECT_NE(events.find(R"("LevelName":"Hut","Success":"Exit_Level")"), std::string::npos) << events;
  EXPECT_EQ(tombeck_test::LinesStartingWith(run_.Output(), "text "), (std::vector<std::string>{"_Text_Gold: 0$"}));

  const Document again = Dump("03-built-again.json");
  EXPECT_EQ(again.houses(), 1u) << "only the new house is on record";
  EXPECT_EQ(again.pending(), static_cast<std::size_t>(kHutCells));
  EXPECT_EQ(again.built(), 0u);
  EXPECT_NE(again.lastHouseCentre(), underWay.lastHouseCentre());
}

TEST_F(ScriptedRunTest, QuitMidwayThenResumeFinishesTheHouse) {
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_EQ(run_.steps.size(), 2u);
  const Document beforeQuit = Dump("10-before-quit.json");
  EXPECT_EQ(beforeQuit.built(), 10u);
  EXPECT_EQ(beforeQuit.pending(), static_cast<std::size_t>(kHutCells - 10));

  const Document resumed = Dump("11-resumed.json");
  EXPECT_EQ(resumed.houses(), 1u);
  EXPECT_EQ(resumed.houseName(), "Hut");
  EXPECT_EQ(resumed.lastHouseCentre(), beforeQuit.lastHouseCentre());
  EXPECT_EQ(resumed.cells("posComplete"), beforeQuit.cells("posComplete"));
  EXPECT_EQ(resumed.cells("posBuilder"), beforeQuit.cells("posBuilder"));
  // The world came back with the document: every block laid before the quit stands.
  const auto looks = tombeck_test::LinesStartingWith(run_.steps[1].output, "voxel ");
  EXPECT_EQ(looks.size(), beforeQuit.built());
  for (const auto& look : looks) EXPECT_EQ(look.find(": empty"), std::string::npos) << look;

  ExpectHutPaidOut(Dump("12-complete.json"));
}

TEST_F(ScriptedRunTest, TouchOnlyBuildStrikesACellBackAndFinishes) {
  ASSERT_NO_FATAL_FAILURE(Play());
  // Where the player stood: spawn, a second on the stick, a second and a half
  // more, then a drag right and one back (feet x y z, yaw, pitch).
  struct Pose {
    double x, y, z, yaw, pitch;
  };
  std::vector<Pose> poses;
  for (const auto& line : tombeck_test::LinesStartingWith(run_.Output(), "player ")) {
    Pose p{};
    std::istringstream in(line);
    std::string yawWord, pitchWord;
    in >> p.x >> p.y >> p.z >> yawWord >> p.yaw >> pitchWord >> p.pitch;
    poses.push_back(p);
  }
  ASSERT_EQ(poses.size(), 5u) << run_.Output();
  EXPECT_NEAR(poses[1].x, poses[0].x, 0.05) << "the stick pushed straight up walks straight ahead (+z)";
  EXPECT_GT(poses[1].z - poses[0].z, 4.0);
  EXPECT_GT(poses[2].z - poses[1].z, 6.0);
  // 260 pixels at the default gain (0.1) and 2 degrees a unit: all of the drag turns the view.
  EXPECT_NEAR(poses[3].yaw, poses[2].yaw + 52, 0.5) << "a quick drag to the right turns the view";
  EXPECT_NEAR(poses[4].yaw, poses[2].yaw, 0.5) << "the same drag back undoes it";

  const Document reserved = Dump("01-site-reserved.json");
  EXPECT_EQ(reserved.houses(), 1u);
  EXPECT_EQ(reserved.pending(), static_cast<std::size_t>(kHutCells));
  EXPECT_GT(std::get<2>(reserved.lastHouseCentre()), poses[1].z) << "the site lies ahead of the player";

  const Document first = Dump("02-first-blocks.json");
  EXPECT_GT(first.built(), 0u) << "quick taps laid blocks";
  EXPECT_EQ(first.built() + first.pending(), static_cast<std::size_t>(kHutCells));

  const Document struck = Dump("03-struck.json");
  EXPECT_EQ(struck.built(), first.built() - 1) << "the long press struck one built cell";
  EXPECT_EQ(struck.pending(), first.pending() + 1);
  std::set<Cell> again;
  for (const Cell& c : struck.cells("posBuilder"))
    if (!first.cells("posBuilder").count(c)) again.insert(c);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(first.cells("posComplete").count(*again.begin()), 1u) << "the pending cell again is one that was built";

  ExpectHutPaidOut(Dump("04-complete.json"));
  EXPECT_EQ(tombeck_test::LinesStartingWith(run_.Output(), "text "), (std::vector<std::string>{"_Text_Gold: 60$"}));
}

// A second house aimed at a finished Hut, then a Cottage wrapped around it
// from one side: both sites are taken, so nothing is reserved, and every cell
// of the Hut keeps its block and type. (Aimed, the reservation used to empty
// 13 of the Hut's 32 cells; wrapped, the Cottage was accepted.)
TEST_F(ScriptedRunTest, ASecondHouseOverAFinishedOneLeavesEveryBlock) {
  ASSERT_NO_FATAL_FAILURE(Play());
  ASSERT_EQ(run_.steps.size(), 2u);
  ExpectHutPaidOut(Dump("02-hut-complete.json"));
  for (const char* file : {"11-aimed.json", "12-wrapped.json"}) {
    const Document after = Dump(file);
    EXPECT_EQ(after.houses(), 1u) << file << ": nothing is reserved on a taken site";
    EXPECT_EQ(after.pending(), 0u) << file;
    EXPECT_EQ(after.gold(), kHutGold) << file;
  }
  // Three looks at every cell: before, after the aimed Hut, after the Cottage.
  const auto looks = tombeck_test::LinesStartingWith(run_.steps[1].output, "voxel ");
  ASSERT_EQ(looks.size(), 3u * kHutCells) << run_.steps[1].output;
  for (std::size_t i = 0; i < static_cast<std::size_t>(kHutCells); ++i) {
    EXPECT_EQ(looks[i].find(": empty"), std::string::npos) << looks[i];
    EXPECT_EQ(looks[i].find(": hole"), std::string::npos) << looks[i];
    EXPECT_EQ(looks[kHutCells + i], looks[i]) << "after the aimed Hut";
    EXPECT_EQ(looks[2 * kHutCells + i], looks[i]) << "after the wrapped Cottage";
  }
}

// The controls through the real scene (controls.script).
TEST_F(ScriptedRunTest, ControlsStayWithThePlayer) {
  ASSERT_NO_FATAL_FAILURE(Play());
  // Bag after a shop visit: lit while the bar is hidden, and it brings the bar back.
  const auto texts = tombeck_test::LinesStartingWith(run_.Output(), "text ");
  ASSERT_EQ(texts.size(), 5u) << run_.Output();
  EXPECT_EQ(texts[0], "ButtonInventory: Blocks");
  EXPECT_EQ(texts[1], "ButtonInventory: Bag");
  EXPECT_EQ(texts[2].rfind("InventorySlot_0:", 0), 0u) << "the bar is back";
  // After the second house: the build-complete panel closed, Jump and Bag are there
  // (a "text" of a hidden widget ends the run with an error).
  EXPECT_EQ(texts[3], "ButtonJump: Jump");
  EXPECT_EQ(texts[4].rfind("ButtonInventory:", 0), 0u);

  // Escape over the preview cancelled it: the next Preview previews, it does not build.
  EXPECT_EQ(Dump("01-after-escape.json").houses(), 0u);

  // Looking almost straight down at entry, the build view stays the build pose,
  // and the stick walked the preview through the build-mode panel.
  std::vector<std::vector<double>> poses;
  for (const auto& line : tombeck_test::LinesStartingWith(run_.Output(), "player ")) {
    std::istringstream in(line);
    std::vector<double> v(13);
    std::string word;
    in >> v[0] >> v[1] >> v[2] >> word >> v[3] >> word >> v[4] >> word >> v[5] >> v[6] >> v[7] >> word >> v[8] >>
        v[9] >> v[10];
    poses.push_back(v);
  }
  ASSERT_EQ(poses.size(), 2u) << run_.Output();
  EXPECT_GT(poses[0][4], 80) << "the player's own pitch";
  EXPECT_NEAR(poses[0][9], -0.342, 0.01) << "the view looks 20 degrees down, as the build pose does";
  EXPECT_GT(poses[0][10], 0.9) << "ahead, not backwards";
  EXPECT_GT(poses[1][2] - poses[0][2], 4.0) << "the stick walked the player (and the preview) ahead";
  const Document reserved = Dump("02-site-reserved.json");
  EXPECT_EQ(reserved.houses(), 1u);
  EXPECT_GT(std::get<2>(reserved.lastHouseCentre()), poses[1][2]) << "the site lies ahead of the player";

  // Every block of the first house was laid by the round Build button.
  ExpectHutPaidOut(Dump("03-first-complete.json"));

  // Finish now (29 cells left: 43 gold) with a tap during the fill: paid once.
  const Document second = Dump("05-second-complete.json");
  EXPECT_EQ(second.gold(), kHutGold - 43 + kHutGold);
  EXPECT_EQ(second.experience(), 2 * kHutExperience);
  EXPECT_EQ(second.houses(), 2u);
  EXPECT_EQ(second.pending(), 0u);
  EXPECT_EQ(second.houseIndex(), -1);
}

// A script named on the command line that is not there used to be passed
// over in silence (six seconds of start screen, exit 0).
TEST(ScriptedRunOptionsTest, AMissingScriptIsAnError) {
  const std::string dir = tombeck_test::MakeTempDir("tombeck-missing-script");
  const GameRun run = tombeck_test::RunGame(Headless("no-such.script"), dir);
  EXPECT_EQ(run.exitCode, 1) << run.Describe();
  EXPECT_NE(run.output.find("cannot read the script: cannot open no-such.script"), std::string::npos) << run.output;
  std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// The demo plays a new player's first session, however often it is run: it
// neither reads nor changes the player's own save.
TEST(ScriptedRunOptionsTest, TheDemoRunsAsANewPlayerEveryTimeAndLeavesThePlayersSaveAlone) {
  const std::string home = tombeck_test::MakeTempDir("tombeck-demo-home");
  const std::string work = tombeck_test::MakeTempDir("tombeck-demo-work");
  const std::vector<std::string> env = {"HOME=" + home, "XDG_DATA_HOME=", "DISPLAY=", "WAYLAND_DISPLAY="};
  for (int run = 0; run < 2; ++run) {
    const tombeck_test::GameRun game = tombeck_test::RunGame({"--headless"}, work, env);
    ASSERT_TRUE(game.Succeeded()) << "run " << run << ": " << game.Describe();
    EXPECT_NE(game.output.find("houses placed 1"), std::string::npos) << "run " << run << ": " << game.output;
  }
  EXPECT_FALSE(std::filesystem::exists(home + "/.local/share/tombeck")) << "the player's own folder was made";
  std::filesystem::remove_all(home);
  std::filesystem::remove_all(work);
}

}  // namespace
