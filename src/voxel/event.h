#pragma once
// A multicast notification: listeners run in the order they were added.
// Raisers may ask HasListeners() first, as the game's placement routines do.
#include <functional>
#include <utility>
#include <vector>

namespace voxel {

template <class... Args>
class Event {
 public:
  using Listener = std::function<void(Args...)>;

  int Add(Listener listener) {
    listeners_.emplace_back(next_, std::move(listener));
    return next_++;
  }
  void Remove(int id) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it)
      if (it->first == id) {
        listeners_.erase(it);
        return;
      }
  }
  void Clear() { listeners_.clear(); }
  bool HasListeners() const { return !listeners_.empty(); }
  std::size_t Count() const { return listeners_.size(); }

  // A listener added or removed while raising takes effect from the next raise.
  void Invoke(Args... args) const {
    auto copy = listeners_;
    for (auto& [id, fn] : copy) fn(args...);
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int next_ = 1;
};

}  // namespace voxel
