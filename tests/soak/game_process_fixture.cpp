/*
 * Runs a program as a child whose output arrives through a pseudo-terminal, and hands that output
 * out line by line against a deadline. The constructor sets up the terminal and spawns the child;
 * ReadLine then polls the master side and collects bytes in a buffer until a line is complete.
 * Kill, Wait and the destructor go through Reap, which collects the child once and stores its wait
 * status. End of output and end of the process are tracked separately, so lines can still be read
 * after the child has been reaped.
 */
#include "soak/game_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace soaktest {

GameProcess::GameProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& stderr_path) {
  int slave = -1;
  if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  // Raw: no "\r\n" for "\n", no echo, no line discipline between us and the game.
  termios raw{};
  tcgetattr(slave, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave, TCSANOW, &raw);
  // Keeps the child from inheriting the master side, which would hold the terminal open from
  // within the child itself.
  fcntl(master_, F_SETFD, FD_CLOEXEC);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  // The actions run in the order they were added, so the slave is copied to standard output before
  // its original descriptor is closed.
  posix_spawn_file_actions_adddup2(&actions, slave, 1);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addclose(&actions, slave);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  started_ = Clock::now();
  // posix_spawn returns the error number instead of setting errno, and does not search PATH for
  // the program.
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held a slave descriptor, the master would never report the end of output, and
  // ReadLine could only stop at its deadline.
  close(slave);
  if (rc != 0) {
    // The destructor does not run when a constructor throws, so the master is closed by hand.
    close(master_);
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
}

GameProcess::~GameProcess() {
  Kill();
  if (master_ >= 0) close(master_);
}

bool GameProcess::Reap(bool block) {
  // After a successful waitpid the system may reuse the pid, so it must not be waited for again.
  if (ended_) return true;
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid_) {
    ended_ = true;
    status_ = status;
  }
  return ended_;
}

std::optional<std::string> GameProcess::ReadLine(Clock::time_point deadline) {
  for (;;) {
    // Buffered lines come first, even past the deadline. From "ab\ncd" this returns "ab" and keeps
    // "cd", which is returned later as a last line if the output ends there.
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    if (eof_) {
      if (buffer_.empty()) return std::nullopt;
      std::string rest = std::move(buffer_);
      buffer_.clear();
      return rest;
    }
    const auto now = Clock::now();
    if (now >= deadline) return std::nullopt;
    const auto wait_ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p{master_, POLLIN, 0};
    // The lower bound stops a remainder under 1 ms from becoming a zero timeout and a busy loop;
    // the upper one keeps a far deadline, such as time_point::max(), within an int.
    const int ready = poll(&p, 1, static_cast<int>(std::clamp<long long>(wait_ms, 1, 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the deadline check above ends the wait
    char chunk[4096];
    const ssize_t n = read(master_, chunk, sizeof chunk);
    if (n > 0) {
      buffer_.append(chunk, static_cast<std::size_t>(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      eof_ = true;  // EIO: every writer of the terminal has gone
    }
  }
}

bool GameProcess::Kill() {
  if (pid_ < 0 || Reap(false)) return false;
  kill(pid_, SIGKILL);
  Reap(true);
  // The child may end by itself between the check and the signal, so the stored status decides
  // whether the kill was what ended it.
  return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
}

int GameProcess::Wait() {
  Reap(true);
  return status_;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace soaktest
