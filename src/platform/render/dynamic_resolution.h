#pragma once
// The world pass's scale under a frame budget: when frames take longer than
// the budget the world is drawn at fewer pixels (never below kMinScale of
// the screen's size a side), and when they fit again it comes back up. The
// interface and the screen's size (touches, layout) never change with it.
//
// The only signal is the time between frames. Under vsync a frame that fits
// takes the budget exactly whatever room it leaves, so after a while at a
// reduced scale the next step up is tried; if frames then miss again the
// scale goes back down and the next try waits twice as long (up to a limit).
namespace platform {

class DynamicResolution {
 public:
  static constexpr float kMinScale = 0.5f;
  static constexpr float kStep = 0.1f;  // of the screen's size a side, up or down

  explicit DynamicResolution(double budget_ms = 1000.0 / 60.0) : budget_ms_(budget_ms) {}

  // One frame's time (from the last frame's start to this one's); returns the
  // scale for the frame about to be drawn.
  float Update(double frame_ms);
  float scale() const { return scale_; }
  // Back to the full size (the switch turned off, a new screen size).
  void Reset();

 private:
  double budget_ms_;
  float scale_ = 1.0f;
  double smoothed_ms_ = 0;
  int frames_ = 0;        // since the last change
  int probe_wait_ = 0;    // frames at budget before the next step up is tried
  bool probing_ = false;  // the last change was a try upwards
};

}  // namespace platform
