#pragma once
// One game per data folder: two games saving into one folder overwrite each
// other's progress (the last save wins while the world keeps the blocks of
// both). The lock is an advisory flock on the folder itself (a lock file
// deleted while a game runs would let a second one in) and on "tombeck.lock"
// in it (what earlier games locked), held for the life of the object and
// dropped by the system when the process ends, so a killed game never leaves
// the folder locked.
#include <stdexcept>
#include <string>

namespace app {

class DataFolderBusy : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class DataFolderLock {
 public:
  // Throws DataFolderBusy naming the folder when another game holds it.
  // A folder that cannot be locked at all is not held: no lock, no saving
  // (the game runs on the saved game read-only and says so, see problem()).
  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }
  // Why the folder is not held, for the player; empty when it is.
  const std::string& problem() const { return problem_; }

 private:
  int fd_ = -1;       // the folder
  int file_fd_ = -1;  // tombeck.lock
  std::string problem_;
};

// Why `folder` cannot be the data folder (empty text, a file, cannot be made);
// empty when it can. Creates the folder when it is missing.
std::string DataFolderProblem(const std::string& folder);

}  // namespace app
