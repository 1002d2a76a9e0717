#pragma once
// The engine a test runs on: headless, on the shipped assets and a data folder
// of its own, stepped at the game's 60 frames a second; and the debug log
// questions the tests ask.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "platform/desktop/desktop_backends.h"
#include "support/temp_dir.h"

namespace testsupport {

inline constexpr double kFrameSeconds = 1.0 / 60;

// Runs `frames` frames of `engine`, kFrameSeconds each.
void Tick(engine::Engine& engine, int frames = 1);
// The frames `seconds` of game time take (rounded to the nearest).
int FramesFor(double seconds);

// Whether any line of the debug log contains `part`.
bool LogHas(std::string_view part);
// How many lines of the debug log contain `part`: for "said once, not twice".
int LogCount(std::string_view part);
// The error lines of the debug log, in order.
std::vector<std::string> LogErrors();

class EngineTest : public ::testing::Test {
 protected:
  // An engine on a fresh data folder; the log is cleared.
  EngineTest();
  // The same on a screen of `screenWidth`×`screenHeight` pixels, for layouts
  // and touches placed in pixels.
  EngineTest(int screenWidth, int screenHeight);

  // A new engine on the same data folder (the old one is gone first): what
  // the next start of the game finds.
  void StartEngine();
  void Tick(int frames = 1) { testsupport::Tick(*engine, frames); }
  void TickSeconds(double seconds) { Tick(FramesFor(seconds)); }

  TempDir dataDir;
  // What StartEngine starts, but for the data folder (always dataDir): a case
  // may change the screen or the assets folder before a start.
  engine::EngineOptions engineOptions = platform::DesktopEngineOptions({}, TOMBECK_ASSETS_DIR);
  std::unique_ptr<engine::Engine> engine;
};

}  // namespace testsupport
