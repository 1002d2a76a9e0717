#pragma once
// The headless host: drives the engine with a fixed step and injected touches.
// No window, no GL; what tests, automation and CI run on.
#include <functional>

#include <glm/glm.hpp>

#include "engine/engine.h"

namespace platform {

class HeadlessHost {
 public:
  explicit HeadlessHost(engine::Engine& engine, double step = 1.0 / 60.0) : engine_(engine), step_(step) {}

  double step() const { return step_; }
  void SetStep(double step) { step_ = step; }

  // One frame; false once the game asked to quit (the quit event has been sent).
  bool Frame();
  void RunFrames(int frames);
  void RunSeconds(double seconds);
  // Runs until `done` holds (checked after each frame) or `max_seconds` pass.
  bool RunUntil(const std::function<bool()>& done, double max_seconds);

  void Touch(int finger, engine::TouchPhase phase, glm::vec2 position);
  // Finger down, one frame, finger up, one frame.
  void Tap(glm::vec2 position, int finger = 0);

  long frames() const { return frames_; }
  bool hasQuit() const { return quit_; }

 private:
  engine::Engine& engine_;
  double step_;
  long frames_ = 0;
  bool quit_ = false;
};

}  // namespace platform
