#pragma once
// A registry of callbacks by topic name. Part of the shared design-pattern
// library; the game itself does not use it.
//
// Each topic holds a callback at most once (same target and same function).
// Notify calls them with an empty `data`. A callback that throws stops the
// notification and the error reaches the caller; adding or removing callbacks
// of the topic being notified, from inside one of them, throws as well.
#include <map>
#include <string>
#include <vector>

#include "engine/component.h"
#include "engine/delegate.h"
#include "game/frame/base/singleton.h"

namespace Varnholt::Base::DesignPattern {

using CallBackObsever = engine::Delegate<void(engine::Component* data)>;

class Observer : public Singleton<Observer> {
 public:
  using CallbackSet = std::vector<CallBackObsever>;  // unique by equality

  void AddObserver(const std::string& topicName, const CallBackObsever& callBackObsever);
  void RemoveObserver(const std::string& topicName, const CallBackObsever& callBackObsever);
  void Notify(const std::string& topicName);
  CallbackSet& CreateListObserverForTopic(const std::string& topicName);

  const std::map<std::string, CallbackSet>& topics() const { return dictObserver; }

 private:
  void CheckNotNotifying(const std::string& topicName) const;

  std::map<std::string, CallbackSet> dictObserver;
  std::vector<std::string> notifying_;
};

}  // namespace Varnholt::Base::DesignPattern
