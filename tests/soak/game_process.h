#pragma once
// The real game binary as a child process, for tests that kill it.
//
// Its standard output is a pseudo-terminal, so the C library flushes every
// line as it is written: a line read here was printed at most a moment ago,
// which is what picking the moment of a kill by the game's progress needs.
// Standard error goes to a file (sanitizer reports land there).
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace soaktest {

class GameProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts `program` with `args`; throws std::runtime_error when it cannot.
  GameProcess(const std::string& program, const std::vector<std::string>& args, const std::string& stderr_path);
  ~GameProcess();  // a child still running is killed
  GameProcess(const GameProcess&) = delete;
  GameProcess& operator=(const GameProcess&) = delete;

  // The next whole line of output (without the line end), or nothing once
  // the output has ended or `deadline` has passed.
  std::optional<std::string> ReadLine(Clock::time_point deadline);
  // SIGKILL, then reaps the child. Returns false when it had already ended.
  bool Kill();
  // Waits for the end; the raw wait status.
  int Wait();
  bool ended() const { return ended_; }
  int status() const { return status_; }
  Clock::time_point started() const { return started_; }

 private:
  bool Reap(bool block);

  pid_t pid_ = -1;
  int master_ = -1;
  bool ended_ = false;
  bool eof_ = false;
  int status_ = 0;
  std::string buffer_;
  Clock::time_point started_;
};

// "exit 0", "exit 3", "killed by signal 9": a wait status for messages.
std::string DescribeStatus(int status);

}  // namespace soaktest
