// The frame a host draws, read from the real game on a store that counts its
// reads: the settings' switches and the stored hour are read once and then
// taken from the document's and the store's announcements, so no frame asks
// the store, and a switch turned shows in the frame drawn after it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_frame.h"
#include "app/game_setup.h"
#include "app/script/game_hooks.h"
#include "app/script/script.h"
#include "app/script/script_runner.h"
#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/storage/memory_storage.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_tree.h"
#include "game/world/world_clock.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/headless/headless_host.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

namespace {

// Every preference read the game makes, counted.
class CountingStore : public engine::MemoryStorage {
 public:
  std::optional<engine::PrefValue> GetPref(const std::string& key) const override {
    ++reads;
    return MemoryStorage::GetPref(key);
  }
  std::string PrefKindOf(const std::string& key) const override {
    ++reads;
    return MemoryStorage::PrefKindOf(key);
  }
  std::vector<std::string> PrefKeys() const override {
    ++reads;
    return MemoryStorage::PrefKeys();
  }
  mutable int reads = 0;
};

struct DrawnFrame {
  long frameCount;
  app::GameFrame frame;
  int storeReads;  // made while the frame was read
};

// The game set up as a host sets it up, on a counting store, with `hour`
// stored as the time of day; each frame drawn is read as a host reads it.
class FrameGame {
 public:
  explicit FrameGame(std::optional<float> hour = std::nullopt)
      : engine_(platform::DesktopEngineOptions(dir_.str(), app::AssetsDir())), host_(engine_) {
    app::Options options;
    options.dataDir = dir_.str();
    app::SetUpGame(engine_, options, true);
    auto store = std::make_unique<CountingStore>();
    store_ = store.get();
    engine_.UseStorage(std::move(store));
    if (hour) engine::PlayerPrefs::SetFloat(tombeck::WorldClock::kTimeKey, *hour);
    reader_ = std::make_unique<app::GameFrameReader>(engine_);
    engine_.SetRenderHook([this] {
      const int before = store_->reads;
      app::GameFrame frame = reader_->Read();
      drawn.push_back({engine_.time().frameCount, frame, store_->reads - before});
    });
    engine_.LoadScene(0);
    Run("wait 2.5\n");
  }
  ~FrameGame() {
    engine_.SetRenderHook(nullptr);
    reader_.reset();
  }

  void Run(const std::string& script) {
    std::ostringstream out;
    // A script's end asks the game to quit: here it goes on.
    auto frame = [&] {
      if (!engine_.app().quitRequested) return host_.Frame();
      engine_.app().quitRequested = false;
      return false;
    };
    app::ScriptRunner runner(engine_, frame, host_.step(), app::GameScriptHooks(), out);
    try {
      runner.Run(app::ParseScript(script, "test.script"));
    } catch (const app::ScriptError& e) {
      ADD_FAILURE() << e.what() << "\n" << out.str();
    }
  }
  // The frames drawn while `script` ran that read the store.
  int FramesReadingTheStore(const std::string& script) {
    const std::size_t from = drawn.size();
    Run(script);
    int reading = 0;
    for (std::size_t k = from; k < drawn.size(); ++k) reading += drawn[k].storeReads > 0;
    EXPECT_GT(drawn.size(), from + 60) << "frames were drawn";
    return reading;
  }
  const app::GameFrame& Last() const { return drawn.back().frame; }
  engine::Engine& engine() { return engine_; }

  std::vector<DrawnFrame> drawn;

 private:
  testsupport::TempDir dir_;
  engine::Engine engine_;
  platform::HeadlessHost host_;
  CountingStore* store_ = nullptr;
  std::unique_ptr<app::GameFrameReader> reader_;
};

TEST(GameFrameTest, NoFrameAsksTheStoreOnTheStartScreenOrInPlayAndTheSkyShowsTheStoredHour) {
  FrameGame game(0.8f);
  ASSERT_NE(engine::FindActiveWidget("btnStart"), nullptr) << "the start screen";
  ASSERT_TRUE(game.Last().sources.dayFraction.has_value()) << "day-night is on for a new player";
  EXPECT_FLOAT_EQ(static_cast<float>(*game.Last().sources.dayFraction), 0.8f) << "the hour stored";
  EXPECT_TRUE(game.Last().soundOn);
  EXPECT_TRUE(game.Last().dynamicResolution);
  EXPECT_EQ(game.FramesReadingTheStore("wait 2\n"), 0) << "on the start screen";

  game.Run("tap btnStart\nwait 3\n");
  auto* clock = game.engine().FindObjectOfType<tombeck::WorldClock>();
  ASSERT_NE(clock, nullptr) << "in the world";
  EXPECT_EQ(game.FramesReadingTheStore("wait 2\n"), 0) << "in play";
  EXPECT_EQ(*game.Last().sources.dayFraction, clock->dayFraction()) << "the running clock";

  // Leaving the world saves its hour: the start screen's sky shows it, read once.
  game.Run("tap btn_Pause\nwait 0.4\ntap btn_Quit\nwait 3\n");
  ASSERT_NE(engine::FindActiveWidget("btnStart"), nullptr) << "back on the start screen";
  const float saved = engine::PlayerPrefs::GetFloat(tombeck::WorldClock::kTimeKey);
  EXPECT_GT(saved, 0.8f) << "the clock ran in the world";
  EXPECT_FLOAT_EQ(static_cast<float>(*game.Last().sources.dayFraction), saved);
  EXPECT_EQ(game.FramesReadingTheStore("wait 2\n"), 0) << "on the start screen again";
}

// Each switch of the start screen's settings, turned: the frame drawn in the
// frame of the tap shows it, the one before did not.
TEST(GameFrameTest, ASwitchTurnedShowsInTheNextFrameDrawn) {
  const struct {
    const char* toggle;
    std::function<bool(const app::GameFrame&)> seen;
  } cases[] = {
      {"_Toggle_Sound", [](const app::GameFrame& f) { return f.soundOn; }},
      {"_Toggle_DayNight", [](const app::GameFrame& f) { return f.sources.dayFraction.has_value(); }},
      {"_Toggle_DynamicResolution", [](const app::GameFrame& f) { return f.dynamicResolution; }},
  };
  FrameGame game;
  game.Run("tap btnSetting\nwait 1.2\n");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.toggle);
    engine::GameObject* widget = engine::FindActiveWidget(c.toggle);
    ASSERT_NE(widget, nullptr);
    long turnedIn = -1;
    widget->GetComponent<engine::Toggle>()->onValueChanged.Add(
        [&](bool) { turnedIn = game.engine().time().frameCount; });
    for (bool on : {false, true}) {
      game.Run(std::string("tap ") + c.toggle + "\nwait 0.2\n");
      ASSERT_NE(turnedIn, -1) << "the tap turned the switch";
      std::size_t at = 0;
      while (at < game.drawn.size() && game.drawn[at].frameCount != turnedIn) ++at;
      ASSERT_TRUE(at > 0 && at < game.drawn.size()) << "a frame was drawn when it turned";
      EXPECT_EQ(c.seen(game.drawn[at].frame), on);
      EXPECT_EQ(c.seen(game.drawn[at - 1].frame), !on);
      EXPECT_EQ(c.seen(game.Last()), on);
      turnedIn = -1;
    }
  }
}

// A stored hour that is no fraction of a day: the start screen's sky starts
// in the morning, and the warning is given once, not once a frame.
TEST(GameFrameTest, AStoredHourThatIsNoFractionIsWarnedAboutOnce) {
  FrameGame game(7.5f);
  game.Run("wait 1\n");
  ASSERT_NE(engine::FindActiveWidget("btnStart"), nullptr);
  EXPECT_EQ(*game.Last().sources.dayFraction, tombeck::WorldClock::kMorning);
  EXPECT_EQ(testsupport::LogCount("is not a fraction of a day"), 1);
}

}  // namespace
