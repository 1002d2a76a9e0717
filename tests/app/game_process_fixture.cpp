/*
 * Starts a program as a child process, waits for it up to a deadline and gathers its exit, output
 * and running time in a GameRun. The child's two streams go to files in the working folder and are
 * read back once it has ended, so runs that share a folder overwrite each other's. Failures to
 * start are reported in the result's errors instead of being thrown, while the folder and file
 * writing helpers do throw.
 */
#include "app/game_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "support/child_process.h"

namespace tombeck_test {

std::string GameRun::Describe() const {
  std::ostringstream out;
  // The timeout comes first because a child killed for overrunning may carry a signal too, and the
  // overrun is the cause to report.
  if (timedOut)
    out << "timed out after " << seconds << " s";
  else if (signal)
    out << "killed by signal " << signal << " (" << strsignal(signal) << ")";
  else
    out << "exit status " << exitCode;
  out << "\n--- stdout\n" << output << "--- stderr\n" << errors;
  return out.str();
}

std::string GameBinary() { return TOMBECK_BINARY_DIR "/src/app/tombeck"; }

std::string BundledScript(const std::string& name) { return std::string(TOMBECK_ASSETS_DIR) + "/scripts/" + name; }

GameRun RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& workDir,
                   const std::vector<std::string>& env, double timeoutSeconds) {
  GameRun run;
  if (access(program.c_str(), X_OK) != 0) {
    run.errors = program + " is missing or not executable\n";
    // exitCode is still -1 here, so Succeeded is false without a separate flag.
    return run;
  }
  const std::string outPath = workDir + "/stdout.txt", errPath = workDir + "/stderr.txt";
  std::optional<testsupport::ChildProcess> child;
  try {
    child.emplace(program, args, testsupport::ChildProcess::Options{workDir, env, outPath, errPath});
  } catch (const std::runtime_error& e) {
    run.errors = std::string(e.what()) + "\n";
    return run;
  }
  const auto start = child->hasStarted();
  // The limit may be fractional, so it is counted in double seconds and then cast to the clock's
  // own ticks.
  const auto deadline = start + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                    std::chrono::duration<double>(timeoutSeconds));
  if (!child->WaitUntil(deadline)) {
    child->Kill();
    run.timedOut = true;
  }
  const int status = child->status();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // A status is either an exit or a signal. The field that does not apply keeps its default, -1 or
  // 0.
  if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) run.signal = WTERMSIG(status);
  run.output = ReadTextFile(outPath);
  run.errors = ReadTextFile(errPath);
  return run;
}

GameRun RunGame(const std::vector<std::string>& args, const std::string& workDir, const std::vector<std::string>& env,
                double timeoutSeconds) {
  GameRun run = RunProgram(GameBinary(), args, workDir, env, timeoutSeconds);
  if (access(GameBinary().c_str(), X_OK) != 0) run.errors += "build the tombeck target of this build folder first\n";
  return run;
}

std::string FindInPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    // An empty PATH entry means the current folder by convention; it is skipped here.
    if (folder.empty()) continue;
    const std::string candidate = folder + "/" + name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

std::string MakeTempDir(const std::string& prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
  // mkdtemp replaces the six X in place, so afterwards pattern holds the name of the folder made.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
  return pattern;
}

std::string ReadTextFile(const std::string& path) {
  // A file that cannot be opened reads as "".
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void WriteTextFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<std::string> LinesStartingWith(const std::string& text, const std::string& prefix) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // With the prefix "a=", the text "a=1\nb=2" gives the single entry "1".
  for (std::string line; std::getline(in, line);)
    if (line.rfind(prefix, 0) == 0) lines.push_back(line.substr(prefix.size()));
  return lines;
}

}  // namespace tombeck_test
