#pragma once
// The test engine at 1280×720 with a root canvas and an event system, and
// helpers that queue finger events for the next frame (Frame runs one of 1/60 s).
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"
#include "support/engine_fixture.h"

namespace inputtest {

constexpr double kFrame = testsupport::kFrameSeconds;

class TouchFixture : public testsupport::EngineTest {
 protected:
  TouchFixture() : EngineTest(1280, 720) {
    canvas_ = engine::CreateCanvas("Canvas");
    engine::CreateEventSystem();
  }

  engine::Transform* root() const { return canvas_->transform(); }
  // A raycast image with its lower-left corner at `corner` (pixels at 1280×720).
  engine::Image* Panel(const std::string& name, glm::vec2 corner, glm::vec2 size, engine::Transform* parent = nullptr) {
    auto* image = engine::CreateImage(name, parent ? parent : root(), engine::UiLayout::At({0, 0}, corner, size));
    image->GetComponent<engine::RectTransform>()->pivot = {0, 0};
    return image;
  }

  void Frame(double dt = kFrame) { engine->Tick(dt); }
  void Frames(int n) { Tick(n); }
  void Down(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Began, p); }
  void MoveTo(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Moved, p); }
  void Up(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Ended, p); }
  void Cancel(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Canceled, p); }
  void Queue(int finger, engine::TouchPhase phase, glm::vec2 p) { engine->input().QueueTouch(finger, phase, p); }

  engine::Canvas* canvas_ = nullptr;
};

}  // namespace inputtest
