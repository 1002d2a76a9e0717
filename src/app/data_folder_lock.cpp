/*
 * Holds the data folder by keeping an open descriptor with an exclusive flock on it, so closing
 * the descriptor gives the folder up. DataFolderProblem has to run first: opening the lock file
 * does not create a missing folder.
 */
#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {

DataFolderLock::DataFolderLock(const std::string& folder) {
  const std::string path = folder + "/tombeck.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd_ < 0) return;
  if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
  // Saved before close, which may overwrite errno.
  const int err = errno;
  ::close(fd_);
  fd_ = -1;
  // With LOCK_NB this means another open descriptor holds the lock; other errors are reported by
  // their system text.
  if (err == EWOULDBLOCK)
    throw DataFolderBusy("the data folder " + folder +
                         " is in use by another Tombeck; close that game or give this one another --data-dir");
  throw DataFolderBusy("cannot lock the data folder " + folder + ": " + std::strerror(err));
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

std::string DataFolderProblem(const std::string& folder) {
  if (folder.empty()) return "the data folder is an empty text";
  std::error_code ec;
  const auto status = std::filesystem::status(folder, ec);
  // A missing folder counts as not existing here, and create_directories then sets ec afresh.
  if (std::filesystem::exists(status)) {
    if (!std::filesystem::is_directory(status)) return "the data folder " + folder + " is not a folder";
    return {};
  }
  std::filesystem::create_directories(folder, ec);
  if (ec) return "the data folder " + folder + " cannot be made: " + ec.message();
  return {};
}

}  // namespace app
