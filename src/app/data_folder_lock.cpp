#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace app {
namespace {

// An exclusive flock on `fd`: 0 when taken, else the error (EWOULDBLOCK: another holds it).
int LockExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if (errno != EINTR) return errno;
  }
}

DataFolderBusy Busy(const std::string& folder) {
  return DataFolderBusy("the data folder " + folder +
                        " is in use by another Tombeck; close that game or give this one another --data-dir");
}

}  // namespace

DataFolderLock::DataFolderLock(const std::string& folder) {
  // The folder itself: a lock file can be deleted or replaced under a running
  // game, the folder only with the save it holds.
  int folderError = 0;
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    folderError = errno;
  } else if (const int err = LockExclusive(fd_); err != 0) {
    ::close(fd_);
    fd_ = -1;
    if (err == EWOULDBLOCK) throw Busy(folder);
    folderError = err;
  }
  // And the lock file, which games before the folder lock took. Not followed
  // when it is a link: it is made only here, in the folder.
  const std::string path = folder + "/tombeck.lock";
  file_fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (file_fd_ >= 0) {
    if (const int err = LockExclusive(file_fd_); err != 0) {
      ::close(file_fd_);
      file_fd_ = -1;
      if (err == EWOULDBLOCK) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        throw Busy(folder);
      }
    }
  }
  if (fd_ < 0)
    problem_ =
        "the data folder " + folder + " cannot be locked against a second game (" + std::strerror(folderError) + ")";
}

DataFolderLock::~DataFolderLock() {
  if (file_fd_ >= 0) ::close(file_fd_);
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
