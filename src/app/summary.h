#pragma once
// One line on the saved game, for the end of a run: gold, experience, level,
// houses placed and the construction under way.
#include <string>

namespace app {

std::string DocumentSummary();

}  // namespace app
