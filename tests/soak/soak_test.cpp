// The soak: the real scenes on the headless host, played by a seeded random
// hand for many frames: touches (taps, long presses, drags, two fingers),
// keys held and released, taps on whatever widget is on screen, now and then
// a tap aimed at the next cell of a house, the ads answered or left open,
// and the app sent to the background and back.
//
// Checked: no crash and no sanitizer report (the build's own), the player
// document sound as stored after every frame that saved it, and memory at the
// end against memory after the first 10,000 frames. 20,000 frames in the normal run; TOMBECK_LONG=1 makes it 1,000,000.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>

#include "app/command_line.h"
#include "app/game_setup.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "engine/ads/ads_script.h"
#include "engine/ads/mobile_ads.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/toggle.h"
#include "platform/desktop/database.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/headless/headless_host.h"
#include "soak/saved_game.h"
#include "support/heap_bytes.h"
#include "support/temp_dir.h"

namespace {

bool LongMode() {
  const char* v = std::getenv("TOMBECK_LONG");
  return v && std::string(v) == "1";
}

using testsupport::HeapBytes;

std::size_t ResidentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
}

using Cell = std::tuple<int, int, int>;

// The document's rules, checked on the text of every save.
class DocumentWatch {
 public:
  explicit DocumentWatch(std::vector<int> levels) : levels_(std::move(levels)) {}

  void Check(const std::string& text, long frame) {
    ++saves_;
    const auto doc = nlohmann::json::parse(text, nullptr, false);
    ASSERT_FALSE(doc.is_discarded()) << "frame " << frame << ": the saved document is not JSON:\n" << text;
    const auto& inv = doc.at("inventory");
    const int gold = inv.at("potion"), exp = inv.at("experience"), level = inv.at("level");
    const auto& b = doc.at("playerBuilder");
    const auto& pending = b.at("posBuilder");
    const auto& built = b.at("posComplete");
    SCOPED_TRACE("frame " + std::to_string(frame) + ", save " + std::to_string(saves_) + ": " + text);
    EXPECT_GE(gold, 0);
    EXPECT_GE(exp, last_exp_) << "experience went back";
    EXPECT_GE(level, last_level_) << "the level went back";
    EXPECT_LE(level, soaktest::LevelFor(levels_, exp)) << "a level the experience does not reach";
    // Gold only drops by finishing a house now: the price goes with the
    // house's experience, at most 1.5 gold a cell that was pending before.
    if (gold < last_gold_) {
      EXPECT_GT(exp, last_exp_) << "gold " << last_gold_ << " -> " << gold << " with no house finished";
      EXPECT_LE(last_gold_ - gold, last_pending_ * 3 / 2) << "gold " << last_gold_ << " -> " << gold;
      ++spends_;
    }
    last_pending_ = static_cast<int>(pending.size());
    // A cell is pending or built, once.
    std::set<Cell> seen;
    for (const auto* list : {&pending, &built})
      for (const auto& p : *list) {
        const Cell c{static_cast<int>(p.at("x").get<double>()), static_cast<int>(p.at("y").get<double>()),
                     static_cast<int>(p.at("z").get<double>())};
        EXPECT_TRUE(seen.insert(c).second) << "cell " << p.dump() << " twice in the construction";
      }
    if (!pending.empty()) {
      EXPECT_FALSE(b.at("modelBuilders").empty()) << "cells pending without a placed house";
    } else {
      EXPECT_TRUE(built.empty()) << "built cells without a construction";
    }
    last_gold_ = gold;
    last_exp_ = std::max(last_exp_, exp);
    last_level_ = std::max(last_level_, level);
    houses_ = static_cast<int>(b.at("modelBuilders").size());
    max_exp_ = std::max(max_exp_, exp);
  }

  long saves() const { return saves_; }
  int spends() const { return spends_; }
  int houses() const { return houses_; }
  int experience() const { return max_exp_; }

 private:
  std::vector<int> levels_;
  long saves_ = 0;
  int spends_ = 0, houses_ = 0, max_exp_ = 0;
  int last_gold_ = 0, last_exp_ = 0, last_level_ = 1, last_pending_ = 0;
};

// The random hand. Each frame it may start, move or lift a finger, press or
// release a key, tap a widget, aim at the next cell, answer an ad, or pause.
class RandomHand {
 public:
  RandomHand(engine::Engine& engine, unsigned seed) : engine_(engine), rng_(seed), hooks_(app::GameScriptHooks()) {}

  void Act(long frame) {
    auto& input = engine_.input();
    const int roll = Roll(1000);
    // Fingers 0 and 1: quick taps, long presses and drags anywhere.
    for (int f = 0; f < 2; ++f) {
      Finger& finger = fingers_[f];
      if (finger.down) {
        finger.at += glm::vec2(Uniform(-12, 12), Uniform(-12, 12)) * finger.drift;
        finger.at = glm::clamp(finger.at, glm::vec2(0), glm::vec2(1279, 719));
        if (frame >= finger.liftAt) {
          input.QueueTouch(f, engine::TouchPhase::Ended, finger.at);
          finger.down = false;
        } else {
          input.QueueTouch(f, finger.drift > 0 ? engine::TouchPhase::Moved : engine::TouchPhase::Stationary, finger.at);
        }
      } else if (Roll(100) < 3) {
        finger.down = true;
        finger.at = {Uniform(0, 1280), Uniform(0, 720)};
        const int kind = Roll(3);  // tap, long press, drag
        finger.drift = kind == 2 ? 1.0f : 0.0f;
        finger.liftAt = frame + (kind == 0 ? 1 + Roll(8) : 20 + Roll(90));
        input.QueueTouch(f, engine::TouchPhase::Began, finger.at);
      }
    }
    // Keys: walking, jumping, flying, crouching, the inventory slots, escape.
    if (Roll(100) < 4) {
      const auto key = static_cast<engine::Key>(Roll(static_cast<int>(engine::Key::Count)));
      const bool down = !held_.count(key) && Roll(2) == 0;
      if (down)
        held_.insert(key);
      else
        held_.erase(key);
      input.QueueKey(key, down);
    }
    if (roll < 25)
      TapWidget();
    else if (roll < 37)
      TapNextCell();
    else if (roll < 40)
      Ads();
    else if (roll == 40) {
      engine_.SendApplicationPause(true);
      engine_.SendApplicationPause(false);
      ++pauses_;
    }
  }

  int widgetTaps() const { return widget_taps_; }
  int cellTaps() const { return cell_taps_; }
  int pauses() const { return pauses_; }
  const std::map<std::string, int>& tapped() const { return tapped_; }

 private:
  struct Finger {
    bool down = false;
    glm::vec2 at{0};
    float drift = 0;
    long liftAt = 0;
  };

  int Roll(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }
  float Uniform(float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng_); }

  // A widget on screen, by the same test the game's event system uses for a
  // target: an active button, switch or slider.
  void TapWidget() {
    std::vector<engine::GameObject*> widgets;
    for (engine::GameObject* o : engine_.Objects()) {
      if (!o->activeInHierarchy() || !o->GetComponent<engine::RectTransform>()) continue;
      if (o->GetComponent<engine::Button>() || o->GetComponent<engine::Toggle>() || o->GetComponent<engine::Slider>())
        widgets.push_back(o);
    }
    if (widgets.empty()) return;
    // Half the time a widget on the way to a house, when one is on screen,
    // so that houses are placed, built and finished now and then, and not
    // only once in a long run.
    std::vector<engine::GameObject*> building;
    for (engine::GameObject* o : widgets)
      if (IsOnTheWayToAHouse(o->name())) building.push_back(o);
    const auto& pool = !building.empty() && Roll(2) == 0 ? building : widgets;
    engine::GameObject* w = pool[static_cast<std::size_t>(Roll(static_cast<int>(pool.size())))];
    // The preview stands where the view points: somewhere on the ground ahead.
    if (w->name() == "btn_BuildPreview" || w->name() == "btnBuild") {
      try {
        hooks_.lookAt({Uniform(-40, 40), 6, Uniform(10, 60)});
      } catch (const app::ScriptError&) {
      }
    }
    const glm::vec2 at = w->GetComponent<engine::RectTransform>()->ScreenRect().center();
    pendingTap_ = at;
    engine_.input().QueueTouch(kTapFinger, engine::TouchPhase::Began, at);
    ++widget_taps_;
    ++tapped_[w->name()];
  }

  static bool IsOnTheWayToAHouse(const std::string& name) {
    return name == "btnStart" || name == "btn_HouseShop" || name.rfind("HouseItem_", 0) == 0 ||
           name == "btn_BuildPreview" || name == "btnBuild" || name == "_btn_CompleteBuild" || name == "_btn_Reward";
  }

  void TapNextCell() {
    try {
      hooks_.lookAtNext();
    } catch (const app::ScriptError&) {
      return;  // nothing under construction, or no player in this scene
    }
    pendingTap_ = glm::vec2(640, 360);
    engine_.input().QueueTouch(kTapFinger, engine::TouchPhase::Began, *pendingTap_);
    ++cell_taps_;
  }

  void Ads() {
    switch (Roll(4)) {
      case 0:
        engine::ads::AdsClose();
        break;
      case 1:
        engine::ads::AdsReward();
        break;
      default:
        engine::ads::AdsFill(Roll(3) != 0);
        break;
    }
  }

 public:
  // A tap begun this frame ends in the next.
  void EndTap() {
    if (!pendingTap_) return;
    engine_.input().QueueTouch(kTapFinger, engine::TouchPhase::Ended, *pendingTap_);
    pendingTap_.reset();
  }

 private:
  static constexpr int kTapFinger = 7;
  engine::Engine& engine_;
  std::mt19937 rng_;
  app::ScriptHooks hooks_;
  Finger fingers_[2];
  std::set<engine::Key> held_;
  std::optional<glm::vec2> pendingTap_;
  int widget_taps_ = 0, cell_taps_ = 0, pauses_ = 0;
  std::map<std::string, int> tapped_;
};

TEST(SoakTest, RandomPlayKeepsTheGameSoundAndItsMemoryFlat) {
  const bool longMode = LongMode();
  const long frames = longMode ? 1000000 : 20000;
  constexpr long kBaselineFrame = 10000;
  testsupport::TempDir dir;
  engine::Debug::Clear();
  DocumentWatch watch(soaktest::ReadLevelThresholds(TOMBECK_ASSETS_DIR));
  {
    engine::Engine engine(platform::DesktopEngineOptions(dir.str(), app::AssetsDir()));
    app::Options options;
    options.headless = true;
    app::SetUpGame(engine, options, true);
    platform::HeadlessHost host(engine);
    long frame = 0;
    engine.LoadScene(0);
    // The stored document after every frame: what a kill at that moment would
    // leave (saves inside one transaction are checked once, as committed).
    std::string stored;
    auto checkStored = [&] {
      if (!engine::PlayerPrefs::HasKey("DataPlayer")) return;
      std::string text = engine::PlayerPrefs::GetString("DataPlayer");
      if (text == stored) return;
      stored = std::move(text);
      watch.Check(stored, frame);
    };
    RandomHand hand(engine, 20261223u);
    std::size_t heapAtBaseline = 0, residentAtBaseline = 0;
    // The baseline comes once the bounded stores are full. The debug log is
    // the slow one: it keeps the most recent lines up to a bound and drops
    // the older half when full, and with a line for every touch it takes some
    // 50,000 frames to fill (its store then stays at the full size: over a
    // megabyte). So the baseline is taken again when the log first drops
    // lines; what grows after that is growth.
    long baselineFrame = 0;
    std::size_t logLines = 0;
    bool logFull = false;
    for (frame = 0; frame < frames; ++frame) {
      hand.Act(frame);
      ASSERT_TRUE(host.Frame()) << "the game quit at frame " << frame;
      hand.EndTap();
      checkStored();
      if (::testing::Test::HasFatalFailure() || ::testing::Test::HasFailure()) {
        FAIL() << "stopped at frame " << frame;
      }
      const std::size_t lines = engine::Debug::Lines().size();
      const bool logJustFilled = !logFull && lines < logLines;
      logFull = logFull || logJustFilled;
      logLines = lines;
      if (frame + 1 == kBaselineFrame || (logJustFilled && frame + 1 > kBaselineFrame)) {
        heapAtBaseline = HeapBytes();
        residentAtBaseline = ResidentBytes();
        baselineFrame = frame + 1;
      }
      if (longMode && (frame + 1) % 100000 == 0)
        std::printf("soak: %ld frames, heap %.1f MB, resident %.1f MB, %ld saves\n", frame + 1, HeapBytes() / 1e6,
                    ResidentBytes() / 1e6, watch.saves());
    }
    const std::size_t heapAtEnd = HeapBytes(), residentAtEnd = ResidentBytes();
    int errors = 0;
    for (const auto& line : engine::Debug::Lines()) {
      if (line.level != engine::LogLevel::Error) continue;
      if (++errors <= 5) std::printf("soak: logged error: %s\n", line.text.c_str());
    }
    std::printf(
        "soak: %ld frames, last scene %s; %d widget taps, %d taps on cells, %d pauses; %ld documents stored, "
        "%d finish-now spends, %d houses placed, experience %d, %d errors logged\n"
        "soak: heap %.1f MB after %ld frames, %.1f MB at the end; resident %.1f MB -> %.1f MB\n",
        frames, engine.activeSceneName().c_str(), hand.widgetTaps(), hand.cellTaps(), hand.pauses(), watch.saves(),
        watch.spends(), watch.houses(), watch.experience(), errors, heapAtBaseline / 1e6, baselineFrame,
        heapAtEnd / 1e6, residentAtBaseline / 1e6, residentAtEnd / 1e6);
    RecordProperty("saves", static_cast<int>(watch.saves()));
    EXPECT_EQ(engine.activeSceneName(), "Game") << "the random hand never got into the world";
    EXPECT_GT(watch.saves(), 10);
    EXPECT_GT(hand.cellTaps(), 0);
    // The long run must stay within 10%; a short one is still warming up
    // (chunks near the player, pools, caches), so it only catches a runaway.
    const double allowed = longMode ? 1.10 : 1.5;
    EXPECT_LE(static_cast<double>(heapAtEnd), allowed * static_cast<double>(heapAtBaseline))
        << "heap grew from " << heapAtBaseline << " to " << heapAtEnd << " bytes";
    if (longMode) {
      EXPECT_LE(static_cast<double>(residentAtEnd), allowed * static_cast<double>(residentAtBaseline))
          << "resident memory grew from " << residentAtBaseline << " to " << residentAtEnd << " bytes";
    }
    engine.SendApplicationQuit();
  }
  engine::ads::MobileAds::SetBackend(nullptr);
}

}  // namespace
