#pragma once
// A run on the headless host: a script when one is given, else the bundled
// demo, then a short summary of what happened.
#include <iosfwd>

#include "app/command_line.h"

namespace engine {
class Engine;
}

namespace app {

int RunHeadless(engine::Engine& engine, const Options& options, std::ostream& out);

}  // namespace app
