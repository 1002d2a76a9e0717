#pragma once
// Where the game keeps its data by default: $XDG_DATA_HOME/tombeck, or
// ~/.local/share/tombeck, as desktop programs on Linux do.
#include <string>

namespace platform {

std::string DefaultDataDir();
// True when a window can be opened (an X11 or Wayland display is set).
bool HasDisplay();

}  // namespace platform
