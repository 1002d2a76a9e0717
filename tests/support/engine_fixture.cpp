#include "support/engine_fixture.h"

#include <cmath>

#include "engine/debug_log.h"

namespace testsupport {

void Tick(engine::Engine& engine, int frames) {
  for (int i = 0; i < frames; ++i) engine.Tick(kFrameSeconds);
}

int FramesFor(double seconds) { return static_cast<int>(std::lround(seconds / kFrameSeconds)); }

bool LogHas(std::string_view part) {
  for (const auto& l : engine::Debug::Lines())
    if (l.text.find(part) != std::string::npos) return true;
  return false;
}

std::vector<std::string> LogErrors() {
  std::vector<std::string> out;
  for (const auto& l : engine::Debug::Lines())
    if (l.level == engine::LogLevel::Error) out.push_back(l.text);
  return out;
}

EngineTest::EngineTest() : EngineTest(engine::EngineOptions{}.screenWidth, engine::EngineOptions{}.screenHeight) {}

EngineTest::EngineTest(int screenWidth, int screenHeight) : screenWidth_(screenWidth), screenHeight_(screenHeight) {
  StartEngine();
  engine::Debug::Clear();
}

void EngineTest::StartEngine() {
  engine.reset();
  engine = std::make_unique<engine::Engine>(
      engine::EngineOptions{dataDir.str(), TOMBECK_ASSETS_DIR, screenWidth_, screenHeight_});
}

}  // namespace testsupport
