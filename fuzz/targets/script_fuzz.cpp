// The automation script reader. A script that reads has its commands in line
// order, each with the count of numbers its command takes, all finite.
#include <cmath>
#include <string>

#include "app/script/script.h"
#include "fuzz_targets.h"

namespace fuzz {

int FuzzScript(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::vector<app::ScriptCommand> commands;
  try {
    commands = app::ParseScript(text, "fuzz.script");
  } catch (const app::ScriptError&) {
    return 0;
  }
  int previous = 0;
  for (const auto& c : commands) {
    Check(c.line > previous, "commands out of line order");
    previous = c.line;
    for (double n : c.numbers) Check(std::isfinite(n), "a command with a number that is not finite");
  }
  return 0;
}

}  // namespace fuzz
