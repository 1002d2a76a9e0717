#pragma once
// A headless engine at 1280×720 with a root canvas and an event system, and
// helpers that queue finger events for the next frame (Frame runs one of 1/60 s).
#include <gtest/gtest.h>

#include <string>

#include "engine/engine.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_factory.h"

namespace inputtest {

constexpr double kFrame = 1.0 / 60;

class TouchFixture : public ::testing::Test {
 protected:
  TouchFixture() : engine_(engine::EngineOptions{"", "", 1280, 720}) {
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

  void Frame(double dt = kFrame) { engine_.Tick(dt); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  void Down(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Began, p); }
  void MoveTo(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Moved, p); }
  void Up(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Ended, p); }
  void Cancel(int finger, glm::vec2 p) { Queue(finger, engine::TouchPhase::Canceled, p); }
  void Queue(int finger, engine::TouchPhase phase, glm::vec2 p) { engine_.input().QueueTouch(finger, phase, p); }

  engine::Engine engine_;
  engine::Canvas* canvas_ = nullptr;
};

}  // namespace inputtest
