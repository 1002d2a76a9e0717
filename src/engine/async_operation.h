#pragma once
// A piece of work that finishes on a later frame (a scene load, a download).
// Routines can co_await a shared_ptr<AsyncOperation>.
#include <functional>

namespace engine {

class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }

  void SetProgress(float p) { progress_ = p; }
  void Complete() {
    done_ = true;
    if (completed) completed();
  }

  std::function<void()> completed;

 private:
  bool done_ = false;
  float progress_ = 0;
};

}  // namespace engine
