#pragma once
// A private X server (Xvfb) for tests, benchmarks and screenshot runs on a
// machine without a display. Start() leaves an existing DISPLAY alone; else it
// starts Xvfb on a free display number (Xvfb picks it and reports it back),
// points DISPLAY at it, and the destructor stops the server it started.
#include <sys/types.h>
#include <string>

namespace platform {

class VirtualDisplay {
 public:
  VirtualDisplay() = default;
  ~VirtualDisplay();
  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

  // True when a display is there to use; `error` says why not otherwise.
  bool Start(int width = 1280, int height = 720);
  const std::string& error() const { return error_; }
  const std::string& display() const { return display_; }
  bool hasStarted() const { return pid_ > 0; }

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace platform
