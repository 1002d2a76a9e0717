#pragma once
// A hidden SDL window with a GL context for render tests: on a private Xvfb
// when there is no display. Tests skip (GTEST_SKIP) where neither a display
// nor Xvfb, or no GL 3.3 / GLES 3.0, is available.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <link.h>

#include <memory>
#include <string>

#include "platform/desktop/sdl_host.h"
#include "platform/desktop/virtual_display.h"

namespace platformtest {

inline platform::VirtualDisplay& Display() {
  static platform::VirtualDisplay display;
  return display;
}

// Keeps every library loaded now (the GL driver Mesa opened) loaded until
// exit, so the leak checker can still name the driver's own leftovers and the
// suppressions in lsan_fixture.cpp apply to them.
inline void PinLoadedLibraries() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        if (info->dlpi_name && *info->dlpi_name) dlopen(info->dlpi_name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        return 0;
      },
      nullptr);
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
    auto host = std::make_unique<platform::SdlHost>(engine, options);
    PinLoadedLibraries();
    return host;
  } catch (const std::exception& e) {
    why = e.what();
    return nullptr;
  }
}

}  // namespace platformtest

#define OPEN_HOST_OR_SKIP(host, engine, ...)                                   \
  std::string host##_why;                                                      \
  auto host = platformtest::OpenHiddenHost(engine, host##_why, ##__VA_ARGS__); \
  if (!host) GTEST_SKIP() << "no GL window: " << host##_why
