#pragma once
// UIEvent: the listener list of a widget (a button's click, a toggle's change).
// Listeners run in the order they were added. Adding or removing listeners from
// inside a listener is safe: a removed listener is not called again, an added
// one runs from the next Invoke on.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class UIEvent {
 public:
  using Listener = std::function<void(Args...)>;

  ListenerId AddListener(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{next_id_++, std::move(listener), false});
    entries_.push_back(entry);
    return entry->id;
  }
  void RemoveListener(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id != id) continue;
      (*it)->removed = true;
      entries_.erase(it);
      return;
    }
  }
  void RemoveAllListeners() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  std::size_t ListenerCount() const { return entries_.size(); }

  void Invoke(Args... args) const {
    const auto snapshot = entries_;
    for (const auto& e : snapshot)
      if (!e->removed && e->listener) e->listener(args...);
  }

 private:
  struct Entry {
    ListenerId id;
    Listener listener;
    bool removed;
  };
  std::vector<std::shared_ptr<Entry>> entries_;
  ListenerId next_id_ = 1;
};

}  // namespace engine
