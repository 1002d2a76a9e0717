/*
 * Starts a program in its own process group, reads its output line by line against a deadline, and
 * kills or waits for it. The constructor prepares the descriptors, arguments and environment, then
 * spawns. ReadLine collects raw chunks in a buffer and hands out whole lines, while WaitUntil,
 * Kill and Wait all learn of the child's end through Reap. Once Reap has recorded the end and its
 * status, the pid is not waited on or signalled again.
 */
#include "support/child_process.h"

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
#include <thread>

extern char** environ;

namespace testsupport {
namespace {

// The key keeps its '=', so an extra "HOME=/tmp" replaces "HOME=/root" but leaves "HOMEPAGE=x"
// alone.
std::vector<std::string> MergedEnvironment(const std::vector<std::string>& extra) {
  std::vector<std::string> merged;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string key = entry.substr(0, entry.find('=') + 1);
    bool replaced = false;
    for (const auto& x : extra) replaced = replaced || x.rfind(key, 0) == 0;
    if (!replaced) merged.push_back(entry);
  }
  merged.insert(merged.end(), extra.begin(), extra.end());
  return merged;
}

// The result points into `strings`, which must stay alive and unchanged until the spawn; the
// closing null marks the array's end.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> out;
  for (auto& s : strings) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args, const Options& options) {
  int slave = -1;
  if (options.stdoutPath.empty()) {
    if (openpty(&master_, &slave, nullptr, nullptr, nullptr) != 0)
      throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    // Raw: no "\r\n" for "\n", no echo, no line discipline between us and the game.
    termios raw{};
    tcgetattr(slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(slave, TCSANOW, &raw);
    // The child must not inherit the reading end of its own terminal.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (slave >= 0) {
    posix_spawn_file_actions_adddup2(&actions, slave, 1);
    posix_spawn_file_actions_addclose(&actions, slave);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  const std::string errors = options.stderrPath.empty() ? "/dev/null" : options.stderrPath;
  posix_spawn_file_actions_addopen(&actions, 2, errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!options.workDir.empty()) posix_spawn_file_actions_addchdir_np(&actions, options.workDir.c_str());
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
  // Group 0 means a new group numbered like the child's pid, which is what lets Kill signal -pid_.
  posix_spawnattr_setpgroup(&attributes, 0);

  std::vector<std::string> argv{program};
  argv.insert(argv.end(), args.begin(), args.end());
  std::vector<std::string> envp = MergedEnvironment(options.env);
  auto argvPointers = Pointers(argv);
  auto envPointers = Pointers(envp);
  started_ = Clock::now();
  const int rc = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argvPointers.data(), envPointers.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // The child has its own copy by now. Were this one left open, the terminal would still have a
  // writer and ReadLine would never see the output end.
  if (slave >= 0) close(slave);
  // posix_spawn returns the error instead of setting errno. A throwing constructor runs no
  // destructor, so the terminal is closed here.
  if (rc != 0) {
    pid_ = -1;
    if (master_ >= 0) close(master_);
    master_ = -1;
    throw std::runtime_error("cannot start " + program + ": " + std::strerror(rc));
  }
}

ChildProcess::~ChildProcess() {
  Kill();
  if (master_ >= 0) close(master_);
}

// Waiting for a child twice fails, so the first success is remembered. Without `block` it only
// looks and returns at once.
bool ChildProcess::Reap(bool block) {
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

std::optional<std::string> ChildProcess::ReadLine(Clock::time_point deadline) {
  if (master_ < 0) throw std::logic_error("ReadLine of a child whose output goes to a file");
  for (;;) {
    // Buffered lines come before the deadline check, so they are returned even when the deadline
    // has passed.
    if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
      std::string line = buffer_.substr(0, nl);
      buffer_.erase(0, nl + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    // An unfinished last line is still delivered; the call after it returns nothing.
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
    // With 0.4 ms left the count truncates to 0 and is raised to 1, avoiding a busy loop; 5000 ms
    // is waited in slices of at most 1000.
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

// The child is checked before the clock, so one that has ended counts even after the deadline.
bool ChildProcess::WaitUntil(Clock::time_point deadline) {
  while (!Reap(false)) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

bool ChildProcess::Kill() {
  if (pid_ < 0 || Reap(false)) return false;
  kill(-pid_, SIGKILL);
  Reap(true);
  // The child may end by itself between the check and the signal; its status tells whether the
  // kill was what ended it.
  return WIFSIGNALED(status_) && WTERMSIG(status_) == SIGKILL;
}

int ChildProcess::Wait() {
  Reap(true);
  return status_;
}

std::string DescribeStatus(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace testsupport
