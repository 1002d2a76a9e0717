#pragma once
// The real game as a child process: the tombeck binary of this build, run in
// a working folder of its own (scripts write their dumps there), its output
// captured, killed if it overruns. For the end-to-end tests.
#include <string>
#include <vector>

namespace tombeck_test {

struct GameRun {
  int exitCode = -1;  // -1 unless the child exited normally
  int signal = 0;     // the signal that ended it, if one did
  bool timedOut = false;
  std::string output;  // stdout
  std::string errors;  // stderr
  double seconds = 0;  // wall time

  bool Succeeded() const { return exitCode == 0 && !timedOut; }
  // How it ended and what it printed, for a failure message.
  std::string Describe() const;
};

std::string GameBinary();
// A file of assets/scripts.
std::string BundledScript(const std::string& name);

// Runs `program` (a path) with `args` in `workDir`, in a process group of its
// own, so that a run that overruns is killed with everything it started.
// `env` entries ("NAME=value") replace or add to this process's environment.
GameRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                   const std::vector<std::string>& env = {}, double timeoutSeconds = 240);
// RunProgram of the game binary.
GameRun RunGame(const std::vector<std::string>& args, const std::string& workDir,
                const std::vector<std::string>& env = {}, double timeoutSeconds = 240);
// The program `name` in one of the PATH folders, or "".
std::string FindInPath(const std::string& name);

// A new empty folder below the system's temporary folder.
std::string MakeTempDir(const std::string& prefix);
std::string ReadTextFile(const std::string& path);
void WriteTextFile(const std::string& path, const std::string& text);
// The lines of `text` that start with `prefix`, without it.
std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix);

}  // namespace tombeck_test
