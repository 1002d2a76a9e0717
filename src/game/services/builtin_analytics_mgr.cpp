/*
 * Turns each analytics call into one named custom event on the engine's Analytics service, with
 * the arguments packed as key and value pairs. The send methods share no state and do not depend
 * on each other, so this class sets no order between them. Event names and keys are plain strings
 * that nothing checks at compile time, so a changed spelling still builds but sends a different
 * event.
 */
#include "game/services/builtin_analytics_mgr.h"

#include "engine/analytics/analytics.h"

namespace tombeck {

using engine::analytics::Analytics;

// The service's result is not inspected: analytics never changes what the game does.

void BuiltinAnalyticsMgr::Analytics_SendEvent_EarnVirtualCurrency(const std::string& virtual_Currency_Name, int value) {
  // A call with "gold" and 50 sends VirtualCurrencyName "gold" and Currency 50. Spending uses the
  // same two keys, so only the event name tells the two directions apart.
  Analytics::CustomEvent("EarnVirtualCurrency", {{"VirtualCurrencyName", virtual_Currency_Name}, {"Currency", value}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_JoinGroup(const std::string& group_id) {
  Analytics::CustomEvent("JoinGroup", {{"GroupId", group_id}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_LevelEnd(const std::string& levelName, const std::string& success) {
  // The outcome is sent as the caller's text, not as a boolean, so callers have to agree on its
  // spelling.
  Analytics::CustomEvent("LevelEnd", {{"LevelName", levelName}, {"Success", success}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_LevelStart(const std::string& levelName) {
  Analytics::CustomEvent("LevelStart", {{"LevelName", levelName}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_LevelUp(const std::string& character, int level) {
  Analytics::CustomEvent("LevelUp", {{"Character", character}, {"Level", level}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_PostScore(int level, const std::string& character, int score) {
  // Level and score are both integers; exchanging them would compile and send wrong data without
  // any error.
  Analytics::CustomEvent("PostScore", {{"Level", level}, {"Character", character}, {"Score", score}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_SelectContent(const std::string& content_Type,
                                                            const std::string& item_id) {
  Analytics::CustomEvent("SelectContent", {{"Content_Type", content_Type}, {"Items_Id", item_id}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_SpendVirtualCurrency(const std::string& item_name,
                                                                   const std::string& virtual_currency_name,
                                                                   int value) {
  // Item name and currency name are neighbouring strings, so their order matters here and at the
  // call: item first, then currency.
  Analytics::CustomEvent(
      "SpendVirtualCurrency",
      {{"Item_Name", item_name}, {"VirtualCurrencyName", virtual_currency_name}, {"Currency", value}});
}

void BuiltinAnalyticsMgr::Analytics_SendEvent_TutorialBegin() { Analytics::CustomEvent("TutorialBegin"); }

void BuiltinAnalyticsMgr::Analytics_SendEvent_TutorialComplete() { Analytics::CustomEvent("TutorialComplete"); }

void BuiltinAnalyticsMgr::Analytics_SendEvent_UnlockAchievement(const std::string& achievement_id) {
  Analytics::CustomEvent("UnlockAchievement", {{"Achievement_Id", achievement_id}});
}

}  // namespace tombeck
