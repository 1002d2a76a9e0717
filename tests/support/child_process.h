#pragma once
// A program run as a child process, for the tests that start the real game:
// those that wait for it to end (its output in files) and those that read its
// output as it comes and kill it at a chosen moment.
//
// With no stdout file, standard output is a pseudo-terminal, so the C library
// flushes every line as it is written: a line read here was printed at most a
// moment ago, which is what picking the moment of a kill needs. The child runs
// in a process group of its own, so a kill takes everything it started.
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

class ChildProcess {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    std::string workDir;           // empty: this process's
    std::vector<std::string> env;  // "NAME=value": replaces or adds to this process's environment
    std::string stdoutPath;        // empty: a pseudo-terminal that ReadLine reads
    std::string stderrPath;        // empty: discarded

    // Output read line by line, standard error into `stderrPath`.
    static Options Lines(std::string stderrPath) {
      Options o;
      o.stderrPath = std::move(stderrPath);
      return o;
    }
  };

  // Starts `program` with `args`; throws std::runtime_error when it cannot.
  ChildProcess(const std::string& program, const std::vector<std::string>& args, const Options& options);
  ~ChildProcess();  // a child still running is killed
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // The next whole line of output (without the line end), or nothing once
  // the output has ended or `deadline` has passed. Only without a stdout file.
  std::optional<std::string> ReadLine(Clock::time_point deadline);
  // Waits for the end until `deadline`; whether it ended.
  bool WaitUntil(Clock::time_point deadline);
  // SIGKILL to the child's process group, then reaps the child. False when
  // it had already ended.
  bool Kill();
  // Waits for the end; the raw wait status.
  int Wait();
  bool ended() const { return ended_; }
  int status() const { return status_; }
  Clock::time_point hasStarted() const { return started_; }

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

}  // namespace testsupport
