#pragma once
// DataTrigger: the class-wide registry of change listeners by data path. The
// store announces every prefix of an updated path; the listeners of exactly
// that path (whole-string, case-sensitive match) are called with the value.
//
// The registry lives as long as the running engine, across scene loads, so a
// scene object must remove its listeners when it is destroyed; the next engine
// starts with an empty one.
#include <map>
#include <string>
#include <vector>

#include "engine/delegate.h"
#include "game/data/data_value.h"

namespace tombeck {

// A listener: one target object and one member function, so that removal can
// find it again by equality.
using DelegateValueChange = engine::Delegate<void(const DataValue&)>;

class EventCallBack {
 public:
  void Add(DelegateValueChange listener) { listeners_.push_back(std::move(listener)); }
  // Removes every copy equal to `listener`.
  void Remove(const DelegateValueChange& listener);
  // Calls the listeners in registration order. The list is taken as it stands
  // when the announcement starts: a listener added or removed meanwhile takes
  // effect from the next announcement.
  void Invoke(const DataValue& data) const;
  std::size_t Count() const { return listeners_.size(); }

 private:
  std::vector<DelegateValueChange> listeners_;
};

class DataTrigger {
 public:
  DataTrigger() = delete;

  static void RegisterValueChange(const std::string& path, DelegateValueChange delegateValueChange);
  static void UnRegisterValueChange(const std::string& path, const DelegateValueChange& delegateValueChange);
  // Note the order: the value first, the path second.
  static void TriggerEventData(const DataValue& data, const std::string& path);

  // Whether the path has an entry (made by its first registration, kept when
  // its last listener goes), and how many listeners it holds.
  static bool HasPath(const std::string& path);
  static std::size_t ListenerCount(const std::string& path);

 private:
  static std::map<std::string, EventCallBack>& dicOnvalueChange();
};

}  // namespace tombeck
