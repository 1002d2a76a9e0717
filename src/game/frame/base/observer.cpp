/*
 * Keeps callbacks by topic and calls them in the order they were added. Notify loops over the live
 * list, so it marks the topic in notifying_, and adding or removing checks that mark before
 * changing the list.
 */
#include "game/frame/base/observer.h"

#include <algorithm>
#include <stdexcept>

namespace Varnholt::Base::DesignPattern {

Observer::CallbackSet& Observer::CreateListObserverForTopic(const std::string& topicName) {
  return dictObserver[topicName];  // creates the empty set on first mention
}

void Observer::CheckNotNotifying(const std::string& topicName) const {
  // Searches the whole stack: if a callback of topic A notifies B, A is still being looped over
  // and must stay unchanged.
  if (std::find(notifying_.begin(), notifying_.end(), topicName) != notifying_.end())
    throw std::logic_error("Observer: the callbacks of topic '" + topicName + "' changed while it was being notified");
}

void Observer::AddObserver(const std::string& topicName, const CallBackObsever& callBackObsever) {
  CallbackSet& set = CreateListObserverForTopic(topicName);
  CheckNotNotifying(topicName);
  if (std::find(set.begin(), set.end(), callBackObsever) == set.end()) set.push_back(callBackObsever);
}

void Observer::RemoveObserver(const std::string& topicName, const CallBackObsever& callBackObsever) {
  CallbackSet& set = CreateListObserverForTopic(topicName);
  CheckNotNotifying(topicName);
  set.erase(std::remove(set.begin(), set.end(), callBackObsever), set.end());
}

void Observer::Notify(const std::string& topicName) {
  CallbackSet& set = CreateListObserverForTopic(topicName);
  notifying_.push_back(topicName);
  // Unmarks the topic even when a callback throws; otherwise later adds and removes on it would
  // keep throwing.
  struct Done {
    std::vector<std::string>& list;
    ~Done() { list.pop_back(); }
  } done{notifying_};
  for (const CallBackObsever& callback : set) callback(nullptr);
}

}  // namespace Varnholt::Base::DesignPattern
