/*
 * Derives the data folder and the presence of a display from environment variables alone; a
 * variable set to an empty string counts as unset.
 */
#include "platform/desktop/paths.h"

#include <cstdlib>

namespace platform {

std::string DefaultDataDir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/tombeck";
  if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/tombeck";
  return "./tombeck-data";
}

bool HasDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace platform
