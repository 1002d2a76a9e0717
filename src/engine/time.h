#pragma once
// Game time (scaled by timeScale) and unscaled time of the running engine.
namespace engine {

struct TimeState {
  double time = 0;          // game time since start
  double unscaledTime = 0;  // real time since start, as the host clocks it
  double deltaTime = 0;     // of this frame (fixedDeltaTime inside FixedUpdate)
  double unscaledDeltaTime = 0;
  double timeScale = 1;
  double fixedDeltaTime = 0.02;
  double fixedTime = 0;
  double maximumDeltaTime = 1.0 / 3.0;  // a long stall does not run a burst of steps
  long frameCount = 0;
  bool inFixedStep = false;
};

class Time {
 public:
  static float time();
  static float deltaTime();
  static float unscaledTime();
  static float unscaledDeltaTime();
  static float timeScale();
  static void SetTimeScale(float scale);
  static float fixedDeltaTime();
  static long frameCount();
  static const TimeState& State();
};

}  // namespace engine
