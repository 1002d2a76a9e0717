// The kill storm: the real game binary, headless, plays scripts that build
// houses on one data folder and is killed with SIGKILL at random moments:
// during start-up and the loading screen's fill, settings changes, taps, the
// 0.5 s reservation, the 2 s finish-now fill and the quit. After every run
// the folder is read as the next start finds it, and the next run starts on it.
//
// Checked after each run:
//   - the player document parses and nothing was kept aside as unreadable;
//   - experience is what the houses the document shows finished paid, the
//     level is the one that experience reaches and never drops, and gold is
//     what they paid less at most the finish-now price of a house the
//     document shows finished (a spend without its house is a loss);
//   - in the next run, before anything changes, every built cell of the
//     stored construction holds a block and every pending one is empty or a
//     hole ("voxel X Y Z"), and the construction continues: its first tap
//     fills a cell;
//   - no run reports a sanitizer error or a script error.
// 20 kills in the normal run; TOMBECK_LONG=1 makes it 1,000, over several folders at once.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "soak/saved_game.h"
#include "soak/storm_plan.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace {

using soaktest::SavedGame;
using soaktest::StormPlan;
using testsupport::ChildProcess;
using Clock = std::chrono::steady_clock;

bool LongMode() {
  const char* v = std::getenv("TOMBECK_LONG");
  return v && std::string(v) == "1";
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string CellText(glm::ivec3 c) {
  return std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.z);
}

struct Tally {
  std::mutex mutex;
  int kills = 0, runs = 0, cleanEnds = 0, restoredChecked = 0;
  std::map<std::string, int> killedDuring;
};

// What one run printed.
struct RunOutput {
  std::vector<std::string> lines;
  std::vector<int> markers;
  std::map<std::string, std::string> voxels;  // "X Y Z" -> name
  bool Saw(int marker) const { return std::find(markers.begin(), markers.end(), marker) != markers.end(); }
};

class Storm {
 public:
  Storm(std::string dir, unsigned seed, int kills, Tally& tally)
      : dir_(std::move(dir)), rng_(seed), kills_(kills), tally_(tally) {}

  void Run() {
    const std::string assets = TOMBECK_ASSETS_DIR;
    rows_ = soaktest::ReadHouseRows(assets);
    levels_ = soaktest::ReadLevelThresholds(assets);
    SavedGame before = soaktest::ReadSavedGame(dir_);
    int killed = 0;
    for (int run = 0; killed < kills_ && run < kills_ * 2 + 10; ++run) {
      const StormPlan plan = soaktest::MakeStormPlan(before, rows_, LongMode() ? 2 : 1, rng_);
      RunOutput out;
      std::string killedDuring;
      const bool wasKilled = Play(plan, run, out, killedDuring);
      killed += wasKilled;
      const SavedGame after = soaktest::ReadSavedGame(dir_);
      Check(before, after, plan, out, run);
      if (::testing::Test::HasFailure()) {
        // The folder as the failing run left it, for a look by hand.
        const std::string kept = std::filesystem::temp_directory_path().string() + "/tombeck-kill-storm-failure";
        std::error_code ec;
        std::filesystem::remove_all(kept, ec);
        std::filesystem::copy(dir_, kept, std::filesystem::copy_options::recursive, ec);
        ADD_FAILURE() << "folder " << dir_ << " (copied to " << kept << "), run " << run
                      << (wasKilled ? ", killed during " + killedDuring : ", not killed") << "\n--- script\n"
                      << plan.script << "--- document before\n"
                      << before.doc.dump() << "\n--- document after\n"
                      << after.doc.dump();
        return;
      }
      std::lock_guard lock(tally_.mutex);
      ++tally_.runs;
      if (wasKilled) {
        ++tally_.kills;
        ++tally_.killedDuring[killedDuring];
      } else {
        ++tally_.cleanEnds;
      }
      tally_.restoredChecked += before.building() && out.Saw(plan.checkedMarker);
      before = after;
    }
    EXPECT_EQ(killed, kills_) << "runs ended by themselves too often in " << dir_;
  }

 private:
  // Starts the game on the plan and kills it at a random moment: a random
  // time into start-up, or a random fraction of the way from one marker to
  // the next. true when the kill ended it.
  bool Play(const StormPlan& plan, int run, RunOutput& out, std::string& killedDuring) {
    const std::string script =
        std::filesystem::path(dir_).parent_path().string() + "/run" + std::to_string(run % 2) + ".script";
    const std::string errors = script + ".stderr";
    { std::ofstream(script) << plan.script; }
    const int markerCount = static_cast<int>(plan.markers.size());
    (void)markerCount;
    const bool atStartUp = rng_() % 4 == 0;
    // A step kind first, then one of its markers: taps outnumber every other
    // step many times over, and the rare ones (the reservation, the fill,
    // the quit) are the ones worth a kill.
    std::map<std::string, std::vector<int>> byKind;
    for (int k = 1; k <= markerCount; ++k) byKind[plan.markers[static_cast<std::size_t>(k - 1)]].push_back(k);
    auto kind = byKind.begin();
    std::advance(kind, rng_() % byKind.size());
    const int marker = kind->second[rng_() % kind->second.size()];
    const double fraction = std::uniform_real_distribution<double>(0, 1)(rng_);
    Clock::duration killAfter = std::chrono::microseconds(static_cast<long>(fraction * 1.3e6));

    ChildProcess game(TOMBECK_BINARY_DIR "/src/app/tombeck", {"--headless", "--data-dir", dir_, "--script", script},
                      ChildProcess::Options::Lines(errors));
    Clock::time_point killAt = atStartUp ? game.hasStarted() + killAfter : Clock::time_point::max();
    const Clock::time_point giveUp = game.hasStarted() + std::chrono::seconds(120);
    Clock::time_point markerSeen{};
    int lastMarker = 0;
    bool killed = false;
    for (;;) {
      const auto line = game.ReadLine(std::min(killAt, giveUp));
      if (!line) {
        if (game.ended() || Clock::now() >= giveUp) break;
        if (Clock::now() >= killAt) {
          killed = game.Kill();
          killedDuring = atStartUp ? "start-up" : plan.markers[static_cast<std::size_t>(marker - 1)];
          break;
        }
        // End of output without a kill: the game ended by itself.
        game.Wait();
        break;
      }
      out.lines.push_back(*line);
      if (const int k = soaktest::MarkerOf(*line)) {
        const auto now = Clock::now();
        if (lastMarker > 0) Learn(plan, lastMarker, now - markerSeen);
        out.markers.push_back(k);
        lastMarker = k;
        markerSeen = now;
        if (!atStartUp && k == marker)
          killAt = now + std::chrono::duration_cast<Clock::duration>(Gap(plan, k) * fraction);
        continue;
      }
      char cell[64] = {}, name[64] = {};
      if (std::sscanf(line->c_str(), "voxel %63[-0-9 ]: %63s", cell, name) == 2) out.voxels[cell] = name;
    }
    if (!game.ended()) {
      game.Kill();
      ADD_FAILURE() << "run " << run << " made no progress for 120 s";
    }
    const int status = game.status();
    const std::string stderrText = ReadFile(errors);
    for (const char* report : {"AddressSanitizer", "LeakSanitizer", "runtime error:", "UndefinedBehaviorSanitizer"})
      EXPECT_EQ(stderrText.find(report), std::string::npos) << "run " << run << ":\n" << stderrText;
    for (const auto& l : out.lines) EXPECT_NE(l.rfind("tombeck: script ", 0), 0u) << "run " << run << ": " << l;
    if (!killed) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "run " << run << " ended with " << testsupport::DescribeStatus(status) << ":\n"
          << stderrText;
    }
    return killed;
  }

  // Real time from marker k to the next one, as last seen; a short guess before.
  std::chrono::duration<double> Gap(const StormPlan& plan, int k) const {
    auto it = gaps_.find(plan.markers[static_cast<std::size_t>(k - 1)]);
    return it != gaps_.end() ? it->second : std::chrono::duration<double>(0.05);
  }
  void Learn(const StormPlan& plan, int k, Clock::duration gap) {
    gaps_[plan.markers[static_cast<std::size_t>(k - 1)]] = std::chrono::duration<double>(gap);
  }

  void Check(const SavedGame& before, const SavedGame& after, const StormPlan& plan, const RunOutput& out, int run) {
    SCOPED_TRACE("run " + std::to_string(run));
    // The document.
    ASSERT_TRUE(after.problem.empty()) << after.problem;
    EXPECT_TRUE(after.keptAside.empty()) << "a stored document was kept aside as unreadable: "
                                         << after.keptAside.front();
    if (!after.exists) {
      EXPECT_FALSE(before.exists) << "the document disappeared";
      return;
    }

    // The world, as the run found it, before it changed anything.
    if (out.Saw(plan.checkedMarker)) {
      for (const auto& c : before.built) {
        auto it = out.voxels.find(CellText(c));
        ASSERT_NE(it, out.voxels.end()) << "no check printed for " << CellText(c);
        EXPECT_TRUE(it->second != "empty" && it->second != "hole")
            << "built cell " << CellText(c) << " holds " << it->second;
      }
      for (const auto& c : before.pending) {
        auto it = out.voxels.find(CellText(c));
        ASSERT_NE(it, out.voxels.end()) << "no check printed for " << CellText(c);
        EXPECT_TRUE(it->second == "empty" || it->second == "hole")
            << "pending cell " << CellText(c) << " holds " << it->second;
      }
    }

    // The accounting: which houses of the plan the document shows finished.
    const int finished = (after.houses - before.houses) + before.building() - after.building();
    ASSERT_GE(finished, 0) << "houses placed went from " << before.houses << " to " << after.houses;
    ASSERT_LE(finished, static_cast<int>(plan.houses.size()));
    int gold = before.gold, exp = before.experience, slack = 0;
    for (int i = 0; i < finished; ++i) {
      const auto& h = plan.houses[static_cast<std::size_t>(i)];
      gold += h.rewardGold;
      exp += h.rewardExp;
      if (h.finishNow) slack += h.maxSpend;
    }
    EXPECT_EQ(after.experience, exp) << "experience " << before.experience << " -> " << after.experience << " with "
                                     << finished << " houses finished";
    EXPECT_LE(after.gold, gold) << "gold " << before.gold << " -> " << after.gold << " with " << finished
                                << " houses finished";
    EXPECT_GE(after.gold, gold - slack) << "gold " << before.gold << " -> " << after.gold << " with " << finished
                                        << " houses finished: a spend the document does not account for";
    EXPECT_GE(after.level, before.level) << "the level went back";
    EXPECT_EQ(after.level, soaktest::LevelFor(levels_, after.experience)) << "level and experience disagree";

    // The restored construction continued: its first tap filled a cell.
    if (before.building() && out.Saw(plan.continuedMarker)) {
      EXPECT_TRUE(finished > 0 || after.pending.size() < before.pending.size())
          << "the first tap on the restored construction filled nothing (" << before.pending.size() << " -> "
          << after.pending.size() << " pending)";
    }
  }

  std::string dir_;
  std::mt19937 rng_;
  int kills_;
  Tally& tally_;
  std::vector<soaktest::HouseRow> rows_;
  std::vector<int> levels_;
  std::map<std::string, std::chrono::duration<double>> gaps_;
};

TEST(KillStormTest, EveryKillLeavesADocumentAndWorldTheNextStartCanContinue) {
  const bool longMode = LongMode();
  // Every start of the game costs about two seconds under the sanitizers, so
  // the long run spreads its 1,000 kills over several folders at once.
  const int folders = longMode ? static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 8u)) : 1;
  const int kills = longMode ? 1000 : 20;
  Tally tally;
  std::vector<std::unique_ptr<testsupport::TempDir>> dirs;
  std::vector<std::unique_ptr<Storm>> storms;
  for (int f = 0; f < folders; ++f) {
    dirs.push_back(std::make_unique<testsupport::TempDir>());
    const int share = kills / folders + (f < kills % folders);
    // The game's data folder is a subfolder: the scripts sit beside it.
    storms.push_back(std::make_unique<Storm>(dirs.back()->str() + "/data", 20261223u + 7919u * f, share, tally));
  }
  std::vector<std::thread> threads;
  for (auto& s : storms) threads.emplace_back([&s] { s->Run(); });
  for (auto& t : threads) t.join();

  std::ostringstream summary;
  summary << tally.kills << " kills in " << tally.runs << " runs (" << tally.cleanEnds << " ended by themselves), "
          << tally.restoredChecked << " restored constructions checked; killed during:";
  for (const auto& [what, n] : tally.killedDuring) summary << "\n  " << n << "  " << what;
  std::printf("kill storm: %s\n", summary.str().c_str());
  RecordProperty("kills", tally.kills);
  EXPECT_EQ(tally.kills, kills);
  EXPECT_GT(tally.restoredChecked, 0) << "no run found a construction to restore";
}

}  // namespace
