/*
 * Cuts a path at each slash in one left-to-right scan; an empty path gives one empty component,
 * not an empty deque.
 */
#include "game/data/data_path.h"

namespace tombeck {

std::deque<std::string> SplitPath(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) {
      parts.emplace_back(path.substr(start));
      return parts;
    }
    parts.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
}

}  // namespace tombeck
