#pragma once
// Completion callbacks: an action without arguments that may be empty.
// Call sites use Call(cb) instead of testing for empty everywhere.
#include <functional>
#include <utility>

namespace engine {

using Callback = std::function<void()>;

template <class Fn, class... Args>
void Call(const Fn& fn, Args&&... args) {
  if (fn) fn(std::forward<Args>(args)...);
}

}  // namespace engine
