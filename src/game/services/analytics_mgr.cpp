/*
 * Fans each analytics event out to a list of providers that is filled at initialisation. Awake may
 * trigger Initilize, which selects by _currentType, registers through Add and then initialises the
 * whole list in one pass. After that each send method walks the same list with ForEach and calls
 * the provider method of the same name before it returns.
 */
#include "game/services/analytics_mgr.h"

#include <algorithm>
#include <string>

#include "game/services/builtin_analytics_mgr.h"

namespace tombeck {

void AnalyticsMgr::Awake() {
  if (_initilizeOnAwake) Initilize();
}

// Takes ownership of the provider, which must not be null because ForEach dereferences it
// unchecked. The key is looked up before the insert, so a refused key leaves the list unchanged,
// and the rejected provider is destroyed as the exception leaves.
void AnalyticsMgr::Add(int key, std::unique_ptr<IAnalytics> provider) {
  const bool taken =
      std::any_of(dicAnalytics.begin(), dicAnalytics.end(), [&](const auto& e) { return e.first == key; });
  if (taken) throw DuplicateKeyError("AnalyticsMgr: a provider is already registered under key " + std::to_string(key));
  dicAnalytics.emplace_back(key, std::move(provider));
}

void AnalyticsMgr::Initilize() {
  switch (_currentType) {
    // Registers nothing but still reaches the ForEach below, which initialises whatever the public
    // list already holds.
    case AnalyticsType::Firebase:
      break;
    case AnalyticsType::Builtin:
    // Builtin and All share this branch, so either one registers a single provider under key 0.
    case AnalyticsType::All:
      Add(0, std::make_unique<BuiltinAnalyticsMgr>());
      break;
    // A value outside the enumerators, such as a cast 7, returns before any provider is
    // initialised.
    default:
      return;
  }
  ForEach([](IAnalytics& p) { p.Initilize(); });
}

void AnalyticsMgr::Analytics_SendEvent_EarnVirtualCurrency(const std::string& virtual_Currency_Name, int value) {
  // Capturing by reference is enough because ForEach has finished before the arguments go out of
  // scope. An exception from one provider ends the loop, so the providers after it miss the event.
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_EarnVirtualCurrency(virtual_Currency_Name, value); });
}
void AnalyticsMgr::Analytics_SendEvent_JoinGroup(const std::string& group_id) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_JoinGroup(group_id); });
}
void AnalyticsMgr::Analytics_SendEvent_LevelEnd(const std::string& levelName, const std::string& success) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_LevelEnd(levelName, success); });
}
void AnalyticsMgr::Analytics_SendEvent_LevelStart(const std::string& levelName) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_LevelStart(levelName); });
}
void AnalyticsMgr::Analytics_SendEvent_LevelUp(const std::string& character, int level) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_LevelUp(character, level); });
}
void AnalyticsMgr::Analytics_SendEvent_PostScore(int level, const std::string& character, int score) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_PostScore(level, character, score); });
}
void AnalyticsMgr::Analytics_SendEvent_SelectContent(const std::string& content_Type, const std::string& item_id) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_SelectContent(content_Type, item_id); });
}
void AnalyticsMgr::Analytics_SendEvent_SpendVirtualCurrency(const std::string& item_name,
                                                            const std::string& virtual_currency_name, int value) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_SpendVirtualCurrency(item_name, virtual_currency_name, value); });
}
void AnalyticsMgr::Analytics_SendEvent_TutorialBegin() {
  ForEach([](IAnalytics& p) { p.Analytics_SendEvent_TutorialBegin(); });
}
void AnalyticsMgr::Analytics_SendEvent_TutorialComplete() {
  ForEach([](IAnalytics& p) { p.Analytics_SendEvent_TutorialComplete(); });
}
void AnalyticsMgr::Analytics_SendEvent_UnlockAchievement(const std::string& achievement_id) {
  ForEach([&](IAnalytics& p) { p.Analytics_SendEvent_UnlockAchievement(achievement_id); });
}

}  // namespace tombeck
