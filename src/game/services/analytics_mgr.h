#pragma once
// The analytics facade game code sends its events through. It forwards each
// event, unchanged, to every registered provider in registration order; with
// no provider (before Initilize, or with the Firebase selector) a send does
// nothing.
//
// Nothing in the game's code calls Initilize. The scene that holds the
// manager binds it: with `_initilizeOnAwake` set (the boot scene sets it on
// the services object that outlives scene loads) it runs once, when the
// manager wakes, before any screen can send an event.
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

#include "game/frame/base/singleton.h"
#include "game/services/analytics_type.h"
#include "game/services/i_analytics.h"

namespace tombeck {

// Registering a provider under a key that is taken.
class DuplicateKeyError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

class AnalyticsMgr : public Varnholt::Base::DesignPattern::SceneSingleton<AnalyticsMgr> {
 public:
  // Scene-set.
  AnalyticsType _currentType = AnalyticsType::Builtin;
  bool _initilizeOnAwake = false;

  // Registers the providers `_currentType` selects (the built-in one under
  // key 0), then initialises every registered provider. A second call with
  // Builtin or All fails with DuplicateKeyError before any provider is
  // initialised again.
  void Initilize();
  void Analytics_SendEvent_EarnVirtualCurrency(const std::string& virtual_Currency_Name, int value);
  void Analytics_SendEvent_JoinGroup(const std::string& group_id);
  void Analytics_SendEvent_LevelEnd(const std::string& levelName, const std::string& success);
  void Analytics_SendEvent_LevelStart(const std::string& levelName);
  void Analytics_SendEvent_LevelUp(const std::string& character, int level);
  void Analytics_SendEvent_PostScore(int level, const std::string& character, int score);
  void Analytics_SendEvent_SelectContent(const std::string& content_Type, const std::string& item_id);
  void Analytics_SendEvent_SpendVirtualCurrency(const std::string& item_name, const std::string& virtual_currency_name,
                                                int value);
  void Analytics_SendEvent_TutorialBegin();
  void Analytics_SendEvent_TutorialComplete();
  void Analytics_SendEvent_UnlockAchievement(const std::string& achievement_id);

  // Providers by key, in insertion order.
  std::vector<std::pair<int, std::unique_ptr<IAnalytics>>> dicAnalytics;

 protected:
  void Awake() override;

 private:
  void Add(int key, std::unique_ptr<IAnalytics> provider);
  template <class Fn>
  void ForEach(Fn&& fn) {
    for (auto& [key, provider] : dicAnalytics) fn(*provider);
  }
};

}  // namespace tombeck
