#pragma once
// Automation scripts: one command per line, "#" starts a comment line.
//
//   wait SECONDS | frames N | tap NAME | hold NAME SECONDS
//   touch FINGER began|moved|stationary|ended|cancelled X Y
//   drag X1 Y1 X2 Y2 SECONDS | tap_screen X Y
//   look_at X Y Z | look_at_next | move_to X Y Z | voxel X Y Z | player | text NAME
//   key escape|space|shift|w|a|s|d   (pressed for one frame, then released)
//   dump FILE | log FILE | events FILE | screenshot FILE
//   ads fill on|off | ads close | ads reward
//   quit | die
//
// tap and hold touch the centre of the active widget NAME, and fail unless the
// widget (or a part of it) is the topmost touch target there: a row scrolled
// out of its list, a clipped or covered widget is an error, not a silent miss.
// look_at_next turns the view to the next cell to build (the outline cube).
// player prints the first-person player's feet, view angles and camera; text prints
// what the active widget NAME shows (its own label, else its first one inside).
// Coordinates are screen pixels, origin bottom-left. Parsing checks every line
// before anything runs; an error names the line and what is wrong with it.
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/input.h"

namespace app {

enum class ScriptOp {
  Wait,
  Frames,
  Tap,
  Hold,
  Touch,
  Drag,
  TapScreen,
  LookAt,
  LookAtNext,
  MoveTo,
  Voxel,
  Player,
  Text,
  Dump,
  Log,
  Events,
  Screenshot,
  AdsFill,
  AdsClose,
  AdsReward,
  Quit,
  Die,
  Key,
};

struct ScriptCommand {
  ScriptOp op;
  int line = 0;
  std::string text;                                      // NAME, FILE, the touch phase's name or the key
  std::vector<double> numbers;                           // in the order they appear
  bool flag = false;                                     // ads fill on
  engine::TouchPhase phase = engine::TouchPhase::Began;  // touch
};

class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `source` names the script in error messages.
std::vector<ScriptCommand> ParseScript(const std::string& text, const std::string& source);
std::vector<ScriptCommand> LoadScript(const std::string& path);

}  // namespace app
