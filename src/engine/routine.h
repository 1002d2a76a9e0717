#pragma once
// Step routines: C++20 coroutines that the engine resumes on later frames.
//
//   engine::Routine Blink(Image* img) {
//     co_await engine::WaitSeconds{0.5f};
//     co_await engine::Until([&] { return ready; });
//     co_await engine::EndOfFrame{};
//   }
//
// A Routine is created suspended and does nothing until a component starts it
// (Component::StartCoroutine). It then runs at once up to its first wait and is
// resumed by the engine when that wait is over: NextFrame and WaitSeconds and
// Until and async operations after Update, EndOfFrame after the frame is drawn.
// A routine ends with the component that started it: when that component is
// destroyed the coroutine frame is destroyed at its current wait.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include "engine/compat/compat.h"

namespace engine {

class AsyncOperation;

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {  // game time, scaled by the time scale
  float seconds;
};
struct WaitRealtime {  // unscaled time
  float seconds;
};
// Tested once per frame, after Update. Only for `co_await Until(...)`.
//
// GCC 12 destroys the temporaries of a co_await expression twice. Until and the
// predicate it is given must therefore be trivially destructible: capture by
// reference (`[&]`, safe, since the routine's frame outlives its wait) or
// capture pointers and numbers, never a shared_ptr or a string by value.
struct Until {
  template <class F>
  Until(const F& condition) : fn(new std::function<bool()>(condition)) {  // NOLINT: implicit on purpose
    static_assert(std::is_trivially_destructible_v<F>,
                  "capture by reference or pointer inside co_await (GCC 12 destroys its temporaries twice)");
  }
  std::function<bool()>* fn;
};

enum class WaitKind { None, NextFrame, EndOfFrame, GameTime, RealTime, Condition, Operation };

struct RoutineWait {
  WaitKind kind = WaitKind::None;
  double until = 0;  // for the time waits
  long frame = 0;    // the frame the wait began in
  std::function<bool()> condition;
  std::shared_ptr<AsyncOperation> operation;
};

class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    std::suspend_always await_transform(NextFrame);
    std::suspend_always await_transform(EndOfFrame);
    std::suspend_always await_transform(WaitSeconds w);
    std::suspend_always await_transform(WaitRealtime w);
    std::suspend_always await_transform(const Until& u);
    // Await a named operation; a temporary would hit the same compiler fault as above.
    std::suspend_always await_transform(const std::shared_ptr<AsyncOperation>& op);
    std::suspend_always await_transform(std::shared_ptr<AsyncOperation>&& op) = delete;
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool Valid() const { return static_cast<bool>(handle_); }
  // Hands the coroutine over to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

// What StartCoroutine returns: enough to stop the routine or ask whether it still runs.
struct RoutineId {
  std::uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
};

}  // namespace engine
