/*
 * Gives the process an X display, either the one DISPLAY already names or an Xvfb child that
 * reports its number through a pipe. Start sets DISPLAY for the whole process, so whatever
 * connects to the display has to come after it. pid_ is above zero only while a server of our own
 * runs, and the destructor goes by that.
 */
#include "platform/desktop/virtual_display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace platform {
namespace {

std::string FindInPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  // An unset PATH falls back to the two usual folders. An empty entry stands for the current
  // folder, so "/usr/bin::/bin" also tries ".".
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const std::size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    const std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return {};
}

}  // namespace

bool VirtualDisplay::Start(int width, int height) {
  // An empty DISPLAY counts as none. pid_ stays -1 on this way out, so the destructor leaves a
  // display it did not start alone.
  if (const char* d = std::getenv("DISPLAY"); d && *d) {
    display_ = d;
    return true;
  }
  const std::string xvfb = FindInPath("Xvfb");
  if (xvfb.empty()) {
    error_ = "no display and no Xvfb on the PATH";
    return false;
  }
  int fds[2];
  if (::pipe(fds) != 0) {
    error_ = "cannot make a pipe for Xvfb";
    return false;
  }
  // These strings are built before the fork, so the child has nothing to allocate before its exec.
  // The write end stays open across the exec, which lets Xvfb use it by number.
  const std::string fd_arg = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  const pid_t pid = ::fork();
  if (pid < 0) {
    ::close(fds[0]);
    ::close(fds[1]);
    error_ = "cannot start Xvfb";
    return false;
  }
  if (pid == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0) {
      ::dup2(null, STDIN_FILENO);
      ::dup2(null, STDOUT_FILENO);
      ::dup2(null, STDERR_FILENO);
    }
    ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd_arg.c_str(), "-screen", "0", screen.c_str(), "-nolisten", "tcp",
            "-noreset", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  pid_ = pid;
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  // Xvfb writes the display number and a newline once it accepts clients.
  while (number.find('\n') == std::string::npos && ::poll(&p, 1, 10000) > 0) {
    char buf[16];
    const ssize_t n = ::read(fds[0], buf, sizeof buf);
    // Zero means the write end was closed with no newline sent, as when the exec failed and the
    // child exited. It is seen only because the parent closed its own copy of that end.
    if (n <= 0) break;
    number.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not start";
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
    // The child has been reaped, so the destructor must not signal this pid again.
    pid_ = -1;
    return false;
  }
  // "99" and its newline become the display ":99".
  number.erase(number.find('\n'));
  display_ = ":" + number;
  ::setenv("DISPLAY", display_.c_str(), 1);
  return true;
}

VirtualDisplay::~VirtualDisplay() {
  if (pid_ <= 0) return;
  ::unsetenv("DISPLAY");
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

}  // namespace platform
