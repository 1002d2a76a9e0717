/*
 * Keeps listener lists keyed by path and calls the list whose key equals an announced path. The
 * static methods share one map obtained from the engine; only registration adds keys, so
 * announcing or unregistering an unknown path does nothing.
 */
#include "game/data/data_trigger.h"

#include <algorithm>

#include "engine/engine.h"

namespace tombeck {

void EventCallBack::Remove(const DelegateValueChange& listener) {
  std::erase_if(listeners_, [&](const DelegateValueChange& l) { return l == listener; });
}

void EventCallBack::Invoke(const DataValue& data) const {
  if (listeners_.empty()) return;
  // Loops over a copy because a listener may register or unregister on this path, which could
  // invalidate iterators into listeners_.
  const std::vector<DelegateValueChange> snapshot = listeners_;
  for (const auto& listener : snapshot) listener(data);
}

namespace {

struct TriggerRegistry {
  std::map<std::string, EventCallBack> dicOnvalueChange;
};

}  // namespace

std::map<std::string, EventCallBack>& DataTrigger::dicOnvalueChange() {
  return engine::ClassWide<TriggerRegistry>().dicOnvalueChange;
}

void DataTrigger::RegisterValueChange(const std::string& path, DelegateValueChange delegateValueChange) {
  // No duplicate check: a listener registered twice is called twice per announcement.
  dicOnvalueChange()[path].Add(std::move(delegateValueChange));
}

void DataTrigger::UnRegisterValueChange(const std::string& path, const DelegateValueChange& delegateValueChange) {
  auto& map = dicOnvalueChange();
  // Keeps the emptied entry, since a listener may unregister while this EventCallBack is still in
  // Invoke.
  if (auto it = map.find(path); it != map.end()) it->second.Remove(delegateValueChange);
}

void DataTrigger::TriggerEventData(const DataValue& data, const std::string& path) {
  auto& map = dicOnvalueChange();
  auto it = map.find(path);
  if (it == map.end()) return;
  it->second.Invoke(data);
}

bool DataTrigger::HasPath(const std::string& path) { return dicOnvalueChange().count(path) > 0; }

std::size_t DataTrigger::ListenerCount(const std::string& path) {
  auto& map = dicOnvalueChange();
  auto it = map.find(path);
  return it == map.end() ? 0 : it->second.Count();
}

}  // namespace tombeck
