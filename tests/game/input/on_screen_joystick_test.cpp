/*
 * Finger events queued on a 1280×720 test screen pass through the UI to a joystick, whose finger
 * id, axes and knob position are then compared with worked values. A touch that begins on the base
 * claims the stick, and its later moves set the axes as offset divided by radius until it lifts,
 * is cancelled or the stick is hidden. Key axes fill in while no finger drives. Other panels
 * matter too, since whatever lies on top of the base decides whether a touch reaches it.
 */
#include "game/input/on_screen_joystick.h"

#include <gtest/gtest.h>

#include "engine/ui/rect_transform.h"
#include "touch_fixture.h"

namespace {

// A 200×200 base with its centre at (200, 200); radius 100 pixels.
class JoystickTest : public inputtest::TouchFixture {
 protected:
  JoystickTest() {
    engine::Image* base = Panel("Joystick", {100, 100}, {200, 200});
    knob_ = Panel("Knob", {0, 0}, {80, 80}, base->transform())->GetComponent<engine::RectTransform>();
    // Panel sets a lower-left pivot; centring pivot and anchors makes anchoredPosition the knob's
    // offset from the middle of the base, so (0, 0) is rest.
    knob_->anchorMin = knob_->anchorMax = knob_->pivot = {0.5f, 0.5f};
    knob_->anchoredPosition = {0, 0};
    stick_ = base->gameObject()->AddComponent<tombeck::OnScreenJoystick>();
    stick_->knob = knob_;
    Frame();
  }
  glm::vec2 Axes() { return {stick_->Horizontal(), stick_->Vertical()}; }

  tombeck::OnScreenJoystick* stick_ = nullptr;
  engine::RectTransform* knob_ = nullptr;
  const glm::vec2 centre_{200, 200};
};

void ExpectNear(glm::vec2 got, glm::vec2 want, const char* what) {
  EXPECT_NEAR(got.x, want.x, 1e-4f) << what;
  EXPECT_NEAR(got.y, want.y, 1e-4f) << what;
}

TEST_F(JoystickTest, AxesFollowTheFingerWithinTheRadiusAndADeadZone) {
  struct Case {
    const char* what;
    glm::vec2 offset;  // from the centre, pixels
    bool snapX, snapY;
    glm::vec2 axes;
    glm::vec2 knob;  // canvas units (pixels at this size)
  };
  // Axes are the offset over the 100 pixel radius: (-30, 40) reads (-0.3, 0.4), and 300 pixels
  // down is cut to 100, reading -1. An offset of (5, 5) is only about 7 pixels long and falls in
  // the dead zone. Snapping depends on direction: (30, 10) lies about 18 degrees off the x axis,
  // so y snaps to 0, while (-40, 35) is near a diagonal and both axes snap to full.
  const Case cases[] = {
      {"half right", {50, 0}, false, false, {0.5f, 0}, {50, 0}},
      {"up and left", {-30, 40}, false, false, {-0.3f, 0.4f}, {-30, 40}},
      {"beyond the radius is clamped", {0, -300}, false, false, {0, -1}, {0, -100}},
      {"inside the dead zone reads zero, the knob still follows", {5, 5}, false, false, {0, 0}, {5, 5}},
      {"snapped x reads its sign", {30, 10}, true, false, {1, 0.1f}, {30, 10}},
      {"snapped y near the x axis reads zero", {30, 10}, false, true, {0.3f, 0}, {30, 10}},
      {"both snapped on a diagonal", {-40, 35}, true, true, {-1, 1}, {-40, 35}},
  };
  for (const Case& c : cases) {
    stick_->snapX = c.snapX;
    stick_->snapY = c.snapY;
    // The touch has to begin on the base to claim the stick, so it starts at the centre and only
    // then moves, even for the offset that ends outside.
    Down(3, centre_);
    Frame();
    EXPECT_EQ(stick_->fingerId(), 3) << c.what;
    MoveTo(3, centre_ + c.offset);
    Frame();
    ExpectNear(Axes(), c.axes, c.what);
    ExpectNear(knob_->anchoredPosition, c.knob, c.what);
    Up(3, centre_ + c.offset);
    Frame();
    EXPECT_EQ(stick_->fingerId(), -1) << c.what;
    ExpectNear(Axes(), {0, 0}, c.what);
    ExpectNear(knob_->anchoredPosition, {0, 0}, c.what);
    Frame();
  }
}

TEST_F(JoystickTest, OnlyATouchThatBeginsOnTheBaseTakesItAndItKeepsItsFinger) {
  Down(0, {600, 400});  // open screen
  Frame();
  MoveTo(0, centre_);  // sliding onto the stick takes nothing
  Frame();
  EXPECT_EQ(stick_->fingerId(), -1);
  Down(1, centre_ + glm::vec2(10, 0));
  Frame();
  EXPECT_EQ(stick_->fingerId(), 1);
  Down(2, centre_);       // a second finger on the base is not the driver
  MoveTo(1, {900, 200});  // the driver may leave the base
  Frame();
  EXPECT_EQ(stick_->fingerId(), 1);
  // The driver is 700 pixels right of the centre, so x is clamped to 1; finger 2, resting at the
  // centre, would have given 0.
  ExpectNear(Axes(), {1, 0}, "far right");
  Cancel(1, {900, 200});
  Frame();
  // Finger 2 is still down on the base, yet does not inherit the stick: only a new touch can claim
  // it.
  EXPECT_EQ(stick_->fingerId(), -1);
  ExpectNear(Axes(), {0, 0}, "cancelled");
}

TEST_F(JoystickTest, APanelOverTheStickKeepsItFree) {
  // Created later under the same root, this panel lies above the joystick and receives the touch
  // first.
  Panel("Shop", {0, 0}, {1280, 720});
  Down(0, centre_);
  Frame();
  EXPECT_EQ(stick_->fingerId(), -1);
}

// The shop's build-mode panel covers the whole screen while the preview
// stands; without a way through, the preview could only be turned, never
// walked into place.
TEST_F(JoystickTest, ACoverLetThroughPassesTheFingerToTheStickAndOthersStillKeepIt) {
  auto* cover = Panel("panel_BuildMode", {0, 0}, {1280, 720});
  auto* card = Panel("Card", {0, 0}, {1280, 720}, cover->transform());  // a widget inside the cover
  // Only the listed object is let through, not its children, which is why the card has to be
  // inactive for the first half.
  stick_->passThrough.emplace_back(cover->gameObject());
  card->gameObject()->SetActive(false);
  Down(0, centre_);
  Frame();
  EXPECT_EQ(stick_->fingerId(), 0) << "through the cover";
  MoveTo(0, centre_ + glm::vec2(0, 200));
  Frame();
  EXPECT_GT(stick_->Vertical(), 0.9f);
  // The stick must be free again before the second half, or -1 there would not show that the card
  // blocked the touch.
  Up(0, centre_);
  Frame();
  Frame();
  card->gameObject()->SetActive(true);
  Down(1, centre_);
  Frame();
  EXPECT_EQ(stick_->fingerId(), -1) << "a widget on the cover is not let through";
}

TEST_F(JoystickTest, HidingTheStickReleasesItsFinger) {
  Down(0, centre_);
  MoveTo(0, centre_ + glm::vec2(0, 100));
  Frame();
  MoveTo(0, centre_ + glm::vec2(0, 90));
  Frame();
  ASSERT_EQ(stick_->fingerId(), 0);
  stick_->gameObject()->SetActive(false);
  // No frame runs after the hiding, so the release must happen during deactivation itself, not at
  // the next update.
  EXPECT_EQ(stick_->fingerId(), -1);
  ExpectNear(Axes(), {0, 0}, "hidden");
}

TEST_F(JoystickTest, KeysMoveTheStickWhileNoFingerDrivesIt) {
  // Set once, the key axes persist: they are ignored while the finger drives and apply again after
  // the lift without another call.
  stick_->SetKeyAxes({1, 1});
  const float d = 0.70710678f;
  ExpectNear(Axes(), {d, d}, "diagonal keys are no faster than the stick");
  ExpectNear(knob_->anchoredPosition, {100 * d, 100 * d}, "knob shows the keys");
  Down(0, centre_ + glm::vec2(-50, 0));
  Frame();
  ExpectNear(Axes(), {-0.5f, 0}, "the finger wins");
  Up(0, centre_);
  Frames(2);  // the move to the centre, then the lift
  ExpectNear(Axes(), {d, d}, "back to the keys");
}

}  // namespace
