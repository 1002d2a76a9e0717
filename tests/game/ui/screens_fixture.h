#pragma once
// The game's screens on the headless engine: the data objects of the boot
// scene (kept across loads), an analytics manager whose provider writes every
// event into `log`, a root canvas with an event system, and taps played
// through the engine's input at the centre of a widget found by its name.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "engine/ui/ui_tree.h"
#include "game/data/data_fixture.h"
#include "game/services/analytics_mgr.h"
#include "game/services/i_analytics.h"
#include "support/engine_fixture.h"

namespace screenstest {

using Log = std::vector<std::string>;

// Writes each event as "Name(arg,arg)" into a shared log.
class LoggingAnalytics : public tombeck::IAnalytics {
 public:
  explicit LoggingAnalytics(Log* log) : log_(log) {}
  void Initilize() override {}
  void Analytics_SendEvent_EarnVirtualCurrency(const std::string& c, int v) override {
    Add("EarnVirtualCurrency(" + c + "," + std::to_string(v) + ")");
  }
  void Analytics_SendEvent_JoinGroup(const std::string& g) override { Add("JoinGroup(" + g + ")"); }
  void Analytics_SendEvent_LevelEnd(const std::string& n, const std::string& s) override {
    Add("LevelEnd(" + n + "," + s + ")");
  }
  void Analytics_SendEvent_LevelStart(const std::string& n) override { Add("LevelStart(" + n + ")"); }
  void Analytics_SendEvent_LevelUp(const std::string& c, int l) override {
    Add("LevelUp(" + c + "," + std::to_string(l) + ")");
  }
  void Analytics_SendEvent_PostScore(int l, const std::string& c, int s) override {
    Add("PostScore(" + std::to_string(l) + "," + c + "," + std::to_string(s) + ")");
  }
  void Analytics_SendEvent_SelectContent(const std::string& t, const std::string& i) override {
    Add("SelectContent(" + t + "," + i + ")");
  }
  void Analytics_SendEvent_SpendVirtualCurrency(const std::string& i, const std::string& c, int v) override {
    Add("SpendVirtualCurrency(" + i + "," + c + "," + std::to_string(v) + ")");
  }
  void Analytics_SendEvent_TutorialBegin() override { Add("TutorialBegin()"); }
  void Analytics_SendEvent_TutorialComplete() override { Add("TutorialComplete()"); }
  void Analytics_SendEvent_UnlockAchievement(const std::string& a) override { Add("UnlockAchievement(" + a + ")"); }

 private:
  void Add(std::string line) { log_->push_back(std::move(line)); }
  Log* log_;
};

class ScreensFixture : public datatest::DataFixture {
 protected:
  void SetUp() override {
    DataFixture::SetUp();
    Create();
    AddServices();
  }

  // A restart of the game on the same data folder: a new engine, which starts
  // with empty class-wide registries as a new process does.
  void Restart() {
    Start();
    Create();
    AddServices();
  }

  void AddServices() {
    engine::DontDestroyOnLoad(store->gameObject());
    analytics = store->gameObject()->AddComponent<tombeck::AnalyticsMgr>();
    analytics->dicAnalytics.emplace_back(0, std::make_unique<LoggingAnalytics>(&log));
    canvas = engine::CreateCanvas("Canvas");
    engine::CreateEventSystem();
  }

  void Frame() { Tick(); }
  void Frames(int n) { Tick(n); }
  void RunFor(double seconds) { TickSeconds(seconds); }

  // Touch down and up at the centre of the active widget named `name`.
  void Tap(const std::string& name) {
    engine::GameObject* widget = engine::FindActiveWidget(name);
    ASSERT_NE(widget, nullptr) << "no active widget named " << name;
    const glm::vec2 at = widget->GetComponent<engine::RectTransform>()->ScreenRect().center();
    engine->input().QueueTouch(0, engine::TouchPhase::Began, at);
    Frame();
    engine->input().QueueTouch(0, engine::TouchPhase::Ended, at);
    Frame();
    Frame();
  }

  bool Logged(const std::string& line) const { return std::find(log.begin(), log.end(), line) != log.end(); }

  Log log;
  tombeck::AnalyticsMgr* analytics = nullptr;
  engine::Canvas* canvas = nullptr;
};

}  // namespace screenstest
