/*
 * Numbers each kind once per process and destroys the kept values newest first, clearing a value's
 * slot before its destructor runs.
 */
#include "engine/class_wide.h"

#include <algorithm>
#include <atomic>

namespace engine {

std::size_t ClassWideState::NextIndex() {
  static std::atomic<std::size_t> next{0};
  return next++;
}

void ClassWideState::Clear() {
  while (!made_.empty()) {
    std::unique_ptr<Base> last = std::move(made_.back());
    made_.pop_back();
    std::replace(slots_.begin(), slots_.end(), last.get(), static_cast<Base*>(nullptr));
    last.reset();
  }
  slots_.clear();
}

}  // namespace engine
