/*
 * Sets a camera behind and above a target and measures how far it turns around it from frame to
 * frame. With no drag the camera takes a fixed idle step each frame; a first finger landing on
 * open screen stops that, and its sideways movement turns the camera instead. Turn reports the
 * change since its previous call, so the tests also call it just to discard movement they do not
 * want to measure.
 */
#include "game/input/camera_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/debug_log.h"
#include "engine/transform.h"
#include "support/engine_fixture.h"
#include "touch_fixture.h"

namespace {

using inputtest::kFrame;
constexpr float kIdle = tombeck::CameraController::kIdleDegreesPerFrame;

class CameraControllerTest : public inputtest::TouchFixture {
 protected:
  CameraControllerTest() {
    Panel("Button", {0, 0}, {200, 100});
    target_ = engine->CreateGameObject("Target")->transform();
    target_->SetPosition({3, 1, 4});
    camera_ = engine->CreateGameObject("Camera")->transform();
    camera_->SetPosition(target_->position() + glm::vec3(0, 5, -10));
    camera_->SetRotation(glm::quatLookAtLH(glm::normalize(target_->position() - camera_->position()), {0, 1, 0}));
    orbit_ = camera_->gameObject()->AddComponent<tombeck::CameraController>();
    orbit_->target = target_;
    // One frame runs before the baseline is taken, so that start-up is not measured as a turn.
    Frame();
    yaw_ = Yaw();
  }

  // Degrees of the camera around the target, positive about the up axis.
  float Yaw() const {
    // With the starting offset (0, 5, -10) atan2 gives 180 degrees, right at the seam where the
    // angle jumps to -180.
    const glm::vec3 d = camera_->position() - target_->position();
    return glm::degrees(std::atan2(d.x, d.z));
  }
  // Turn since the last call.
  float Turn() {
    const float now = Yaw();
    float d = now - yaw_;
    yaw_ = now;
    // Undoes the jump at the seam: going from 179 to -179 gives -358, and adding 360 makes it 2.
    // This works only for turns below 180 degrees between two calls.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    return d;
  }

  engine::Transform* target_ = nullptr;
  engine::Transform* camera_ = nullptr;
  tombeck::CameraController* orbit_ = nullptr;
  float yaw_ = 0;
};

constexpr float kEps = 1e-3f;
const glm::vec2 kOnButton{100, 50}, kOpen{640, 400};

TEST_F(CameraControllerTest, IdleSpinIsPerFrameAndKeepsDistanceHeightAndAim) {
  const float height = camera_->position().y;
  // Horizontal distance only; 3 and 4 are the target's x and z.
  const float distance = glm::length(glm::vec2(camera_->position().x - 3, camera_->position().z - 4));
  Frame();
  EXPECT_NEAR(Turn(), kIdle, kEps);
  Frame(kFrame * 2);  // not scaled by frame time
  EXPECT_NEAR(Turn(), kIdle, kEps);
  Frames(1000);
  // The tolerance is wider here because rounding adds up over a thousand steps.
  EXPECT_NEAR(Turn(), 1000 * kIdle, 0.05f);
  EXPECT_NEAR(camera_->position().y, height, 1e-3f);
  EXPECT_NEAR(glm::length(glm::vec2(camera_->position().x - 3, camera_->position().z - 4)), distance, 1e-3f);
  const glm::vec3 toTarget = glm::normalize(target_->position() - camera_->position());
  // The dot product of two unit vectors is 1 only if they point the same way, so this checks that
  // the camera still faces the target.
  EXPECT_NEAR(glm::dot(camera_->forward(), toTarget), 1.0f, 1e-4f);
}

TEST_F(CameraControllerTest, AFingerOnAButtonStartsNoDragAndTheSpinGoesOn) {
  Down(0, kOnButton);
  Frame();
  EXPECT_FALSE(orbit_->isDragging());
  EXPECT_NEAR(Turn(), kIdle, kEps);
  MoveTo(0, kOnButton + glm::vec2(90, 0));
  Frame();
  EXPECT_NEAR(Turn(), kIdle, kEps);
  Frame();  // resting on open screen now: still not a drag
  EXPECT_NEAR(Turn(), kIdle, kEps);
}

TEST_F(CameraControllerTest, AFingerOnOpenScreenStopsTheSpinInThatFrameAndLiftingResumesIt) {
  Down(0, kOpen);
  Frame();
  EXPECT_TRUE(orbit_->isDragging());
  EXPECT_NEAR(Turn(), 0, kEps);
  Frames(10);  // resting
  // A resting finger adds no movement, but the drag is still on and keeps the idle step away.
  EXPECT_NEAR(Turn(), 0, kEps);
  Up(0, kOpen);
  Frame();  // the idle step already applies in the frame the finger lifts
  EXPECT_FALSE(orbit_->isDragging());
  EXPECT_NEAR(Turn(), kIdle, kEps);
}

TEST_F(CameraControllerTest, HorizontalMovementTurnsBySignedPixelsTimesFrameTimeTimesSpeed) {
  struct Case {
    const char* what;
    glm::vec2 move;
    double dt;
    float degrees;
  };
  // At speed 2, 30 pixels in a frame of 1/60 s turn 30 / 60 * 2 = 1 degree, and the same move in a
  // frame twice as long turns 2 degrees.
  const Case cases[] = {
      {"right turns positive", {30, 0}, kFrame, 30 * (1 / 60.0f) * 2},
      {"left turns negative", {-30, 0}, kFrame, -30 * (1 / 60.0f) * 2},
      {"half the frame rate turns twice as far", {30, 0}, 2 * kFrame, 30 * (2 / 60.0f) * 2},
      {"vertical movement is ignored", {0, 80}, kFrame, 0},
      {"diagonal counts only its horizontal part", {-15, 40}, kFrame, -15 * (1 / 60.0f) * 2},
  };
  for (const Case& c : cases) {
    Down(0, kOpen);
    Frame();
    // Drops what came before, so the measured frame holds the move alone.
    Turn();
    MoveTo(0, kOpen + c.move);
    Frame(c.dt);
    EXPECT_NEAR(Turn(), c.degrees, kEps) << c.what;
    Up(0, kOpen + c.move);
    Frames(2);
    // The idle steps taken after the lift are dropped before the next case.
    Turn();
  }
}

TEST_F(CameraControllerTest, OnlyTheFirstTouchCounts) {
  // A second finger on open screen while the first rests on a button starts nothing.
  Down(0, kOnButton);
  Frame();
  Down(1, kOpen);
  Frame();
  EXPECT_FALSE(orbit_->isDragging());
  Turn();
  MoveTo(1, kOpen + glm::vec2(60, 0));
  Frame();
  // If the second finger counted, its 60 pixels would turn the camera by 2 degrees instead of the
  // idle step.
  EXPECT_NEAR(Turn(), kIdle, kEps);
  Up(1, kOpen);
  Up(0, kOnButton);
  Frames(2);

  // During a drag a second finger neither turns nor ends it.
  Down(0, kOpen);
  Frame();
  Down(1, {900, 300});
  Frame();
  Turn();
  MoveTo(1, {960, 300});
  Frame();
  EXPECT_NEAR(Turn(), 0, kEps);
  Up(1, {960, 300});
  Frames(2);
  EXPECT_TRUE(orbit_->isDragging());
  EXPECT_NEAR(Turn(), 0, kEps);
}

TEST_F(CameraControllerTest, AMovingTargetCarriesTheCentre) {
  // Camera and target shift together, so their offset is unchanged. A centre remembered from the
  // start would now lie 10 units off and give a different turn.
  target_->SetPosition(target_->position() + glm::vec3(10, 0, 0));
  camera_->SetPosition(camera_->position() + glm::vec3(10, 0, 0));
  yaw_ = Yaw();
  Frame();
  EXPECT_NEAR(Turn(), kIdle, kEps);
}

TEST_F(CameraControllerTest, AMissingTargetIsReportedNotACrash) {
  orbit_->target = nullptr;
  engine::Debug::Clear();
  Frame();
  EXPECT_TRUE(testsupport::LogHas("target is not set"));
}

}  // namespace
