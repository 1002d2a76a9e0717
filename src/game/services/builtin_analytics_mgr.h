#pragma once
// The provider on the engine's built-in analytics service: one custom event
// per operation, with the event names and parameter keys the game's
// analytics use (note "Currency" for amounts and "Items_Id" for items).
#include "game/services/i_analytics.h"

namespace tombeck {

class BuiltinAnalyticsMgr : public IAnalytics {
 public:
  // The engine's service needs no set-up.
  void Initilize() override {}
  void Analytics_SendEvent_EarnVirtualCurrency(const std::string& virtual_Currency_Name, int value) override;
  void Analytics_SendEvent_JoinGroup(const std::string& group_id) override;
  void Analytics_SendEvent_LevelEnd(const std::string& levelName, const std::string& success) override;
  void Analytics_SendEvent_LevelStart(const std::string& levelName) override;
  void Analytics_SendEvent_LevelUp(const std::string& character, int level) override;
  void Analytics_SendEvent_PostScore(int level, const std::string& character, int score) override;
  void Analytics_SendEvent_SelectContent(const std::string& content_Type, const std::string& item_id) override;
  void Analytics_SendEvent_SpendVirtualCurrency(const std::string& item_name, const std::string& virtual_currency_name,
                                                int value) override;
  void Analytics_SendEvent_TutorialBegin() override;
  void Analytics_SendEvent_TutorialComplete() override;
  void Analytics_SendEvent_UnlockAchievement(const std::string& achievement_id) override;
};

}  // namespace tombeck
