#pragma once
// engine::Event: a multicast notification, the one listener list of the
// engine and everything above it (widgets, ads, the voxel world, the game).
//
// The rule, the same for every event:
// - Listeners run in the order they were added.
// - A listener added during a raise runs from the next raise on.
// - A listener removed during a raise (by itself or by another listener) is
//   not called again, not even later in the same raise.
// - A listener may destroy the object that owns the event: the raise goes on
//   with the listeners it started with (destroying is not removing).
// Raisers may ask HasListeners() first to skip building costly arguments.
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = std::uint64_t;

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  // Never returns 0, so 0 can mean "no listener" to the caller.
  ListenerId Add(Listener listener) {
    auto entry = std::make_shared<Entry>(Entry{next_id_++, std::move(listener), false});
    entries_.push_back(entry);
    return entry->id;
  }
  // An id not (or no longer) listening is ignored.
  void Remove(ListenerId id) {
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if ((*it)->id != id) continue;
      (*it)->removed = true;
      entries_.erase(it);
      return;
    }
  }
  void Clear() {
    for (auto& e : entries_) e->removed = true;
    entries_.clear();
  }
  bool HasListeners() const { return !entries_.empty(); }
  std::size_t Count() const { return entries_.size(); }

  void Invoke(Args... args) const {
    // A snapshot of shared entries: a listener added now is not in it, one
    // removed now is marked, and it outlives this event if a listener
    // destroys the owner.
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
