/*
 * Every way of running goes through Frame, which ticks the engine by the fixed step and refuses
 * further ticks after a quit, ending the loops early.
 */
#include "platform/headless/headless_host.h"

namespace platform {

bool HeadlessHost::Frame() {
  if (quit_) return false;
  engine_.Tick(step_);
  ++frames_;
  if (engine_.app().quitRequested) {
    engine_.SendApplicationQuit();
    quit_ = true;
  }
  return !quit_;
}

void HeadlessHost::RunFrames(int frames) {
  for (int i = 0; i < frames && Frame(); ++i) {
  }
}

void HeadlessHost::RunSeconds(double seconds) {
  // Round to whole frames so that a run of N seconds is always the same frames.
  const long frames = static_cast<long>(seconds / step_ + 0.5);
  // At a step of 1/60, 0.5 seconds gives 30.5, cut to 30 frames.
  for (long i = 0; i < frames && Frame(); ++i) {
  }
}

bool HeadlessHost::RunUntil(const std::function<bool()>& done, double max_seconds) {
  const long limit = static_cast<long>(max_seconds / step_ + 0.5);
  for (long i = 0; i < limit; ++i) {
    // Checked before the first frame too, so a condition already met runs none.
    if (done()) return true;
    if (!Frame()) return done();
  }
  return done();
}

void HeadlessHost::Touch(int finger, engine::TouchPhase phase, glm::vec2 position) {
  engine_.input().QueueTouch(finger, phase, position);
}

void HeadlessHost::Tap(glm::vec2 position, int finger) {
  Touch(finger, engine::TouchPhase::Began, position);
  // Separate frames let the game see the finger down before it lifts.
  Frame();
  Touch(finger, engine::TouchPhase::Ended, position);
  Frame();
}

}  // namespace platform
