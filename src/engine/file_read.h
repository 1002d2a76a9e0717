#pragma once
// Reading a file the game did not write (a table, a house model, a script)
// without trusting what the path names: only a regular file is read (a FIFO
// would hang the boot, /dev/zero would fill the memory), and only up to a cap.
#include <cstddef>
#include <stdexcept>
#include <string>

namespace engine {

class FileReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The whole file at `path`. Throws FileReadError naming the path and why:
// missing, not a regular file, larger than `maxBytes`, or a read that failed.
std::string ReadRegularFile(const std::string& path, std::size_t maxBytes);

}  // namespace engine
