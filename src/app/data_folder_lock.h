#pragma once
// One game per data folder: two games saving into one folder overwrite each
// other's progress (the last save wins while the world keeps the blocks of
// both). The lock is an advisory flock on "tombeck.lock" in the folder, held
// for the life of the object and dropped by the system when the process ends,
// so a killed game never leaves the folder locked.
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
  // A folder where the lock file cannot be made (read-only) is not locked:
  // nothing can be saved there, which the store reports on its own.
  explicit DataFolderLock(const std::string& folder);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// Why `folder` cannot be the data folder (empty text, a file, cannot be made);
// empty when it can. Creates the folder when it is missing.
std::string DataFolderProblem(const std::string& folder);

}  // namespace app
