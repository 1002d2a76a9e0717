/*
 * Steps an engine in fixed frames, searches the debug log, and builds the engine each test runs
 * on. The log is reached through static calls, so both constructors clear it once the engine has
 * started.
 */
#include "support/engine_fixture.h"

#include <cmath>
#include <utility>

#include "engine/debug_log.h"

namespace testsupport {

void Tick(engine::Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) engine.Tick(kFrameSeconds);
}

// Rounding absorbs the inexact 1/60: 2.5 s gives 150 frames, where truncation could give 149.
int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds / kFrameSeconds)); }

bool LogHas(std::string_view part) {
  for (const auto& l : engine::Debug::Lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

int LogCount(std::string_view part) {
  int n = 0;
  for (const auto& l : engine::Debug::Lines()) n += l.text.find(part) != std::string::npos;
  return n;
}

std::vector<std::string> LogErrors() {
  std::vector<std::string> out;
  for (const auto& l : engine::Debug::Lines())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

EngineTest::EngineTest() {
  StartEngine();
  engine::Debug::Clear();
}

EngineTest::EngineTest(int screenWidth, int screenHeight) {
  engineOptions.screenWidth = screenWidth;
  engineOptions.screenHeight = screenHeight;
  StartEngine();
  engine::Debug::Clear();
}

void EngineTest::StartEngine() {
  engine.reset();
  // Works on a copy, so engineOptions keeps the test's settings for later starts.
  engine::EngineOptions options = engineOptions;
  options.dataDir = dataDir.str();
  engine = std::make_unique<engine::Engine>(std::move(options));
}

}  // namespace testsupport
