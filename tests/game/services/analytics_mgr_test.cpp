/*
 * An analytics manager is checked from both ends: counting providers placed straight into its list
 * show who gets called, and the engine's recent events and event file show what the built-in
 * provider records. Each send goes through dicAnalytics in order, so an empty list means that
 * nothing is recorded. Initilize fills that list according to _currentType and then initialises
 * the providers in it; it can be called by hand or run when the component wakes. The list is
 * public, and tests clear, extend and erase it to set up their cases.
 */
#include "game/services/analytics_mgr.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/analytics/analytics.h"
#include "engine/engine.h"
#include "game/services/builtin_analytics_mgr.h"
#include "support/engine_fixture.h"

namespace {

using engine::analytics::Analytics;
using tombeck::AnalyticsMgr;
using tombeck::AnalyticsType;

// A provider that counts its calls; `fail` makes every send throw.
struct CountingProvider : tombeck::IAnalytics {
  // The counters belong to the test, because the manager takes ownership of the provider and the
  // test keeps no pointer to it.
  int* initialised;
  int* sends;
  bool fail = false;
  CountingProvider(int* i, int* s, bool f = false) : initialised(i), sends(s), fail(f) {}
  void Send() {
    // Counting comes before the throw, so a failed send still shows up as an attempt.
    ++*sends;
    if (fail) throw std::runtime_error("provider down");
  }
  void Initilize() override { ++*initialised; }
  void Analytics_SendEvent_EarnVirtualCurrency(const std::string&, int) override { Send(); }
  void Analytics_SendEvent_JoinGroup(const std::string&) override { Send(); }
  void Analytics_SendEvent_LevelEnd(const std::string&, const std::string&) override { Send(); }
  void Analytics_SendEvent_LevelStart(const std::string&) override { Send(); }
  void Analytics_SendEvent_LevelUp(const std::string&, int) override { Send(); }
  void Analytics_SendEvent_PostScore(int, const std::string&, int) override { Send(); }
  void Analytics_SendEvent_SelectContent(const std::string&, const std::string&) override { Send(); }
  void Analytics_SendEvent_SpendVirtualCurrency(const std::string&, const std::string&, int) override { Send(); }
  void Analytics_SendEvent_TutorialBegin() override { Send(); }
  void Analytics_SendEvent_TutorialComplete() override { Send(); }
  void Analytics_SendEvent_UnlockAchievement(const std::string&) override { Send(); }
};

class AnalyticsMgrTest : public testsupport::EngineTest {
 protected:
  AnalyticsMgrTest() { mgr = engine->CreateGameObject("AnalyticsMgr")->AddComponent<AnalyticsMgr>(); }

  void SendOneOfEach() {
    mgr->Analytics_SendEvent_SelectContent("HUD", "Shop_House");
    mgr->Analytics_SendEvent_EarnVirtualCurrency("Gold", 300);
    mgr->Analytics_SendEvent_TutorialBegin();
  }

  AnalyticsMgr* mgr = nullptr;
};

TEST_F(AnalyticsMgrTest, NothingIsSentBeforeInitilizeOrWithFirebase) {
  // With no Initilize call yet, the provider list is empty and the sends reach nobody, without an
  // error.
  SendOneOfEach();
  EXPECT_TRUE(Analytics::RecentEvents().empty());

  mgr->_currentType = AnalyticsType::Firebase;
  mgr->Initilize();
  // Choosing Firebase adds no provider here, so sending stays as silent as before Initilize.
  EXPECT_TRUE(mgr->dicAnalytics.empty());
  SendOneOfEach();
  EXPECT_TRUE(Analytics::RecentEvents().empty());

  // A value cast from 7 must neither throw nor fall back to the built-in provider.
  mgr->_currentType = static_cast<AnalyticsType>(7);
  mgr->Initilize();
  EXPECT_TRUE(mgr->dicAnalytics.empty());
}

TEST_F(AnalyticsMgrTest, SecondInitilizeFailsBeforeInitialisingAgain) {
  for (AnalyticsType type : {AnalyticsType::Builtin, AnalyticsType::All}) {
    // The manager is shared by both rounds; without clearing, the key 0 left by the first would
    // make the second round's first Initilize throw.
    mgr->dicAnalytics.clear();
    int initialised = 0, sends = 0;
    // Key 5 is put in first to show that entries keep insertion order: the built-in provider has
    // the smaller key 0, yet lands at index 1.
    mgr->dicAnalytics.emplace_back(5, std::make_unique<CountingProvider>(&initialised, &sends));
    mgr->_currentType = type;
    mgr->Initilize();
    ASSERT_EQ(mgr->dicAnalytics.size(), 2u);
    EXPECT_EQ(mgr->dicAnalytics[1].first, 0) << "the built-in provider sits under key 0, after what was there";
    // Initilize also reaches providers that were already in the list, here exactly once.
    EXPECT_EQ(initialised, 1);
    EXPECT_THROW(mgr->Initilize(), tombeck::DuplicateKeyError);
    // The duplicate key 0 is detected before any provider is initialised, so the count stays at 1
    // and the list at two entries.
    EXPECT_EQ(initialised, 1);
    EXPECT_EQ(mgr->dicAnalytics.size(), 2u);
  }
}

TEST_F(AnalyticsMgrTest, BuiltinEventsCarryTheirNamesAndKeys) {
  // _currentType is left at its default, which is enough to get the built-in provider.
  mgr->Initilize();
  mgr->Analytics_SendEvent_EarnVirtualCurrency("Gold", 300);
  mgr->Analytics_SendEvent_JoinGroup("g1");
  mgr->Analytics_SendEvent_LevelEnd("Cottage", "Finish");
  mgr->Analytics_SendEvent_LevelStart("Cottage");
  mgr->Analytics_SendEvent_LevelUp("Player", 3);
  mgr->Analytics_SendEvent_PostScore(2, "Player", 900);
  mgr->Analytics_SendEvent_SelectContent("HUD_Start", "Rate");
  mgr->Analytics_SendEvent_SpendVirtualCurrency("Build_Now", "Gold", 15);
  mgr->Analytics_SendEvent_TutorialBegin();
  mgr->Analytics_SendEvent_TutorialComplete();
  mgr->Analytics_SendEvent_UnlockAchievement("a1");

  // The entries follow the order of the calls above, and key order inside each object counts too,
  // as the comparison is on text. Events without arguments have no "parameters" key at all, rather
  // than an empty object.
  const char* expected[] = {
      R"({"name":"EarnVirtualCurrency","parameters":{"VirtualCurrencyName":"Gold","Currency":300}})",
      R"({"name":"JoinGroup","parameters":{"GroupId":"g1"}})",
      R"({"name":"LevelEnd","parameters":{"LevelName":"Cottage","Success":"Finish"}})",
      R"({"name":"LevelStart","parameters":{"LevelName":"Cottage"}})",
      R"({"name":"LevelUp","parameters":{"Character":"Player","Level":3}})",
      R"({"name":"PostScore","parameters":{"Level":2,"Character":"Player","Score":900}})",
      R"({"name":"SelectContent","parameters":{"Content_Type":"HUD_Start","Items_Id":"Rate"}})",
      R"({"name":"SpendVirtualCurrency","parameters":{"Item_Name":"Build_Now","VirtualCurrencyName":"Gold","Currency":15}})",
      R"({"name":"TutorialBegin"})",
      R"({"name":"TutorialComplete"})",
      R"({"name":"UnlockAchievement","parameters":{"Achievement_Id":"a1"}})",
  };
  std::ifstream file(Analytics::FilePath());
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) lines.push_back(line);
  // This has to stop the test on a mismatch, since the loop below indexes expected by line number.
  ASSERT_EQ(lines.size(), std::size(expected));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // ordered_json keeps the keys as written in the file; the plain json type would sort them, and
    // dump() would no longer match.
    auto event = nlohmann::ordered_json::parse(lines[i]);  // one valid object per line
    ASSERT_TRUE(event.is_object());
    // The time differs from run to run, so it is dropped before the text comparison.
    event.erase("time");
    EXPECT_EQ(event.dump(), expected[i]);
  }
}

TEST_F(AnalyticsMgrTest, ProviderFailurePropagatesAndSkipsTheRest) {
  int init_a = 0, sends_a = 0, init_b = 0, sends_b = 0;
  // Sending needs no Initilize: providers placed directly in the list are called at once.
  mgr->dicAnalytics.emplace_back(1, std::make_unique<CountingProvider>(&init_a, &sends_a, true));
  mgr->dicAnalytics.emplace_back(2, std::make_unique<CountingProvider>(&init_b, &sends_b));
  EXPECT_THROW(mgr->Analytics_SendEvent_LevelStart("Cottage"), std::runtime_error);
  EXPECT_EQ(sends_a, 1);
  // The manager does not catch the exception, so the walk through the list ends at provider 1 and
  // provider 2 never sees the event.
  EXPECT_EQ(sends_b, 0);
  // With the failing provider gone, the same call gets through to the second one, raising its
  // count from 0 to 1.
  mgr->dicAnalytics.erase(mgr->dicAnalytics.begin());
  mgr->Analytics_SendEvent_LevelStart("Cottage");
  EXPECT_EQ(sends_b, 1);
}

TEST_F(AnalyticsMgrTest, TheSceneBindingRunsInitilizeWhenTheManagerWakes) {
  // The batch holds back waking, which leaves room to set _initilizeOnAwake after AddComponent.
  // The list is still empty inside the batch and has its one provider after EndBatch; set after
  // waking, the flag would come too late.
  engine->BeginBatch();
  auto* bound = engine->CreateGameObject("Services")->AddComponent<AnalyticsMgr>();
  bound->_initilizeOnAwake = true;
  EXPECT_TRUE(bound->dicAnalytics.empty());
  engine->EndBatch();
  ASSERT_EQ(bound->dicAnalytics.size(), 1u);
  bound->Analytics_SendEvent_LevelStart("Cottage");
  EXPECT_EQ(Analytics::RecentEvents().size(), 1u);
  EXPECT_TRUE(mgr->dicAnalytics.empty()) << "an unbound manager stays without providers";
}

}  // namespace
