/*
 * Turns script text into a flat list of ScriptCommand values, each with its line number for later
 * errors. A table gives each ordinary command its op and argument kinds, so one loop can check the
 * count and convert the words; "ads" is parsed by hand before the table is consulted. Checks tied
 * to single ops follow, and the first bad line throws ScriptError, so a caller gets either the
 * whole script or nothing. LoadScript adds only the file reading in front of ParseScript.
 */
#include "app/script/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include "engine/compat/compat.h"
#include "engine/file_read.h"

namespace app {
namespace {

// The length of args is also the number of arguments the command takes. ScriptCommand has a single
// text field, so a command can have at most one 's'; a second would overwrite the first.
struct Syntax {
  ScriptOp op;
  // Argument kinds in order: 'n' number, 's' word (name, file, phase).
  const char* args;
};

const std::map<std::string, Syntax>& Commands() {
  static const std::map<std::string, Syntax> table = {
      {"wait", {ScriptOp::Wait, "n"}},
      {"frames", {ScriptOp::Frames, "n"}},
      {"tap", {ScriptOp::Tap, "s"}},
      {"hold", {ScriptOp::Hold, "sn"}},
      {"touch", {ScriptOp::Touch, "nsnn"}},
      {"drag", {ScriptOp::Drag, "nnnnn"}},
      {"tap_screen", {ScriptOp::TapScreen, "nn"}},
      {"look_at", {ScriptOp::LookAt, "nnn"}},
      {"move_to", {ScriptOp::MoveTo, "nnn"}},
      {"look_at_next", {ScriptOp::LookAtNext, ""}},
      {"voxel", {ScriptOp::Voxel, "nnn"}},
      {"player", {ScriptOp::Player, ""}},
      {"text", {ScriptOp::Text, "s"}},
      {"dump", {ScriptOp::Dump, "s"}},
      {"log", {ScriptOp::Log, "s"}},
      {"events", {ScriptOp::Events, "s"}},
      {"screenshot", {ScriptOp::Screenshot, "s"}},
      {"key", {ScriptOp::Key, "s"}},
      {"quit", {ScriptOp::Quit, ""}},
      {"die", {ScriptOp::Die, ""}},
  };
  return table;
}

// Splits on whitespace without any quoting, so a widget or file name containing a space cannot be
// written in a script.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// The whole word must be consumed, so "12px" fails although it starts with a number. Infinity and
// NaN are refused too, as they would slip through or upset the later range checks and rounding.
bool ParseNumber(const std::string& word, double& out) {
  const char* end = word.data() + word.size();
  auto [ptr, ec] = engine::compat::FromChars(word.data(), end, out);
  return ec == std::errc() && ptr == end && std::isfinite(out);
}

constexpr double kMaxScriptNumber = 1e7;
// The longest command is a tap or a text check: a few dozen characters.
constexpr std::size_t kMaxScriptLine = 4096;
// The longest bundled script is a few KiB; a million frames of commands fit.
constexpr std::size_t kMaxScriptBytes = 16u << 20;

struct PhaseName {
  const char* name;
  engine::TouchPhase phase;
};
constexpr PhaseName kPhases[] = {{"began", engine::TouchPhase::Began},
                                 {"moved", engine::TouchPhase::Moved},
                                 {"stationary", engine::TouchPhase::Stationary},
                                 {"ended", engine::TouchPhase::Ended},
                                 {"cancelled", engine::TouchPhase::Canceled}};
// Keep in step with KeyNamed in script_runner.cpp: a key added only here would pass the parser and
// be pressed there as D.
const char* kKeys[] = {"escape", "space", "shift", "w", "a", "s", "d"};

}  // namespace

std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& source) {
  std::vector<ScriptCommand> commands;
  std::istringstream in(text);
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    // Blank and comment lines are counted too, so the number matches what an editor shows.
    ++number;
    // Tested before the line is split, and for comment lines as well. Exactly 4096 characters
    // still pass.
    if (line.size() > kMaxScriptLine)
      throw ScriptError(source + ":" + std::to_string(number) + ": the line is " + std::to_string(line.size()) +
                        " characters, more than the " + std::to_string(kMaxScriptLine) + " a command may have");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const auto words = Words(line);
    if (words.empty() || words[0][0] == '#') continue;
    const std::string where = source + ":" + std::to_string(number) + ": ";
    const std::string& name = words[0];

    // The sub-commands take fixed words and differ in length, which the argument table cannot
    // express. The op set here is only a starting value; each accepted form sets its own.
    if (name == "ads") {
      ScriptCommand c{ScriptOp::AdsClose, number, {}, {}, false};
      if (words.size() == 3 && words[1] == "fill" && (words[2] == "on" || words[2] == "off")) {
        c.op = ScriptOp::AdsFill;
        c.flag = words[2] == "on";
      } else if (words.size() == 2 && words[1] == "close") {
        c.op = ScriptOp::AdsClose;
      } else if (words.size() == 2 && words[1] == "reward") {
        c.op = ScriptOp::AdsReward;
      } else {
        throw ScriptError(where + "expected 'ads fill on|off', 'ads close' or 'ads reward'");
      }
      commands.push_back(c);
      continue;
    }

    auto it = Commands().find(name);
    if (it == Commands().end()) throw ScriptError(where + "unknown command '" + name + "'");
    const std::string args = it->second.args;
    if (words.size() - 1 != args.size())
      throw ScriptError(where + "'" + name + "' takes " + std::to_string(args.size()) + " argument(s), got " +
                        std::to_string(words.size() - 1));
    ScriptCommand c{it->second.op, number, {}, {}, false};
    // Numbers and text are collected apart, so positions shift: "touch 2 began 10 20" gives
    // numbers {2, 10, 20} and text "began", with X at numbers[1].
    for (std::size_t i = 0; i < args.size(); ++i) {
      const std::string& word = words[i + 1];
      if (args[i] == 'n') {
        double value = 0;
        if (!ParseNumber(word, value)) throw ScriptError(where + "'" + word + "' is not a number");
        c.numbers.push_back(value);
      } else {
        c.text = word;
      }
    }
    if (c.op == ScriptOp::Touch) {
      const auto* p = std::find_if(std::begin(kPhases), std::end(kPhases),
                                   [&](const PhaseName& known) { return c.text == known.name; });
      if (p == std::end(kPhases)) throw ScriptError(where + "unknown touch phase '" + c.text + "'");
      c.phase = p->phase;
    }
    if (c.op == ScriptOp::Key) {
      bool known = false;
      for (const char* k : kKeys) known = known || c.text == k;
      if (!known) throw ScriptError(where + "unknown key '" + c.text + "' (escape, space, shift, w, a, s or d)");
    }
    // In all three commands the duration is the last number. Zero is accepted; only negative
    // values are refused. The op test comes first because back() on a command without numbers
    // would be undefined.
    const bool needs_positive_time = c.op == ScriptOp::Wait || c.op == ScriptOp::Hold || c.op == ScriptOp::Drag;
    if (needs_positive_time && c.numbers.back() < 0) throw ScriptError(where + "a duration cannot be negative");
    if (c.op == ScriptOp::Frames && (c.numbers[0] < 0 || c.numbers[0] != std::floor(c.numbers[0])))
      throw ScriptError(where + "frames takes a whole number");
    // Numbers become frame counts, finger ids and float coordinates: keep them in range.
    for (double value : c.numbers)
      if (std::abs(value) > kMaxScriptNumber) throw ScriptError(where + "a number beyond ±1e7 is not meant here");
    // Runs after the general range check, so the runner can cast the id to int without loss.
    if (c.op == ScriptOp::Touch &&
        (c.numbers[0] < 0 || c.numbers[0] > 1000 || c.numbers[0] != std::floor(c.numbers[0])))
      throw ScriptError(where + "a finger id is a whole number from 0 to 1000");
    commands.push_back(std::move(c));
  }
  return commands;
}

// Reads at most kMaxScriptBytes and rethrows read failures as ScriptError, so a caller has one
// exception type to handle for both reading and parsing.
std::vector<ScriptCommand> LoadScript(const std::string& path) {
  std::string text;
  try {
    text = engine::ReadRegularFile(path, kMaxScriptBytes);
  } catch (const engine::FileReadError& e) {
    throw ScriptError(path + ": cannot read the script: " + e.what());
  }
  return ParseScript(text, path);
}

}  // namespace app
