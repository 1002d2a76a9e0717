/*
 * Abstract interface through which the game's analytics calls reach a particular service.
 * AnalyticsMgr registers a provider, calls its Initilize and then passes it events. The operations
 * are pure virtual, so a provider has to define each one, and they return nothing, so a send has
 * no result to report.
 */
#pragma once
// One analytics provider behind AnalyticsMgr. The operations and their
// arguments are the game's analytics vocabulary; a provider maps each onto
// its service.
#include <string>

namespace tombeck {

class IAnalytics {
 public:
  // AnalyticsMgr owns providers through std::unique_ptr<IAnalytics>, so they are deleted through
  // this base and need the virtual destructor.
  virtual ~IAnalytics() = default;

  virtual void Initilize() = 0;
  virtual void Analytics_SendEvent_EarnVirtualCurrency(const std::string& virtual_Currency_Name, int value) = 0;
  virtual void Analytics_SendEvent_JoinGroup(const std::string& group_id) = 0;
  // The outcome is free text; the interface fixes no set of allowed values.
  virtual void Analytics_SendEvent_LevelEnd(const std::string& levelName, const std::string& success) = 0;
  virtual void Analytics_SendEvent_LevelStart(const std::string& levelName) = 0;
  virtual void Analytics_SendEvent_LevelUp(const std::string& character, int level) = 0;
  virtual void Analytics_SendEvent_PostScore(int level, const std::string& character, int score) = 0;
  virtual void Analytics_SendEvent_SelectContent(const std::string& content_Type, const std::string& item_id) = 0;
  virtual void Analytics_SendEvent_SpendVirtualCurrency(const std::string& item_name,
                                                        const std::string& virtual_currency_name, int value) = 0;
  virtual void Analytics_SendEvent_TutorialBegin() = 0;
  virtual void Analytics_SendEvent_TutorialComplete() = 0;
  virtual void Analytics_SendEvent_UnlockAchievement(const std::string& achievement_id) = 0;
};

}  // namespace tombeck
