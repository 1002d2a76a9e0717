#pragma once
// A hidden SDL window with a GL context for render tests: on a private Xvfb
// when there is no display. Tests skip (GTEST_SKIP) where neither a display
// nor Xvfb, or no GL 3.3 / GLES 3.0, is available.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/sdl/sdl_host.h"
#include "platform/sdl/virtual_display.h"

namespace platformtest {

inline platform::VirtualDisplay& Display() {
  static platform::VirtualDisplay display;
  return display;
}

// Empty when no window could be opened; `why` then says why.
inline std::unique_ptr<platform::SdlHost> OpenHiddenHost(engine::Engine& engine, std::string& why, int width = 640,
                                                         int height = 360) {
  if (!Display().Start()) {
    why = Display().error();
    return nullptr;
  }
  platform::SdlHostOptions options;
  options.width = width;
  options.height = height;
  options.hidden = true;
  options.vsync = false;
  try {
    return std::make_unique<platform::SdlHost>(engine, options);
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

}  // namespace platformtest

#define OPEN_HOST_OR_SKIP(host, engine, ...)                                     \
  std::string host##_why;                                                        \
  auto host = platformtest::OpenHiddenHost(engine, host##_why, ##__VA_ARGS__);   \
  if (!host) GTEST_SKIP() << "no GL window: " << host##_why
