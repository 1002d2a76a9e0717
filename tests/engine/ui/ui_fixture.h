#pragma once
// The test engine with one root canvas and an event system, and helpers that
// play touches through the engine's input the way a phone reports them.
#include <gtest/gtest.h>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "support/engine_fixture.h"

namespace ui_test {

class UiFixture : public testsupport::EngineTest {
 protected:
  explicit UiFixture(int width = 1280, int height = 720) : EngineTest(width, height) {
    canvas_ = engine::CreateCanvas("Canvas");
    events_ = engine::CreateEventSystem();
    Frame();  // Start runs, the event system is live
  }

  engine::Transform* root() const { return canvas_->transform(); }
  void Frame() { Tick(); }
  void Frames(int n) { Tick(n); }

  void Down(int finger, glm::vec2 p) {
    engine->input().QueueTouch(finger, engine::TouchPhase::Began, p);
    Frame();
  }
  void MoveTo(int finger, glm::vec2 p) {
    engine->input().QueueTouch(finger, engine::TouchPhase::Moved, p);
    Frame();
  }
  void Up(int finger, glm::vec2 p) {
    engine->input().QueueTouch(finger, engine::TouchPhase::Ended, p);
    Frame();
    Frame();  // the finger is gone
  }
  void Cancel(int finger, glm::vec2 p) {
    engine->input().QueueTouch(finger, engine::TouchPhase::Canceled, p);
    Frames(2);
  }
  void Tap(glm::vec2 p, int finger = 0) {
    Down(finger, p);
    Up(finger, p);
  }
  // Moves in steps of at most `step` pixels per frame.
  void Drag(int finger, glm::vec2 from, glm::vec2 to, int steps) {
    for (int i = 1; i <= steps; ++i) MoveTo(finger, from + (to - from) * (static_cast<float>(i) / steps));
  }

  engine::Canvas* canvas_ = nullptr;
  engine::UIEventSystem* events_ = nullptr;
};

}  // namespace ui_test
