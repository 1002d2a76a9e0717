#pragma once
// A run in a window: the SDL host and its renderer, sound, and the frame's
// scene from the loaded world. With a script the window plays it (and its
// screenshot command works); without one the player plays.
#include <iosfwd>

#include "app/command_line.h"

namespace engine {
class Engine;
}

namespace app {

int RunDesktop(engine::Engine& engine, const Options& options, std::ostream& out);

}  // namespace app
