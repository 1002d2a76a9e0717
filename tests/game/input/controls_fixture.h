#pragma once
// The touch controls as the game scene lays them out, on a 1280×720 screen:
//
//   joystick  base (50..250, 50..250), centre (150, 150)
//   buttons   jump (1100..1200, 100..200), crouch (1100..1200, 220..320),
//             inventory (1100..1200, 600..700), build (980..1080, 100..200)
//   fly group hidden at start: fly over the jump button, fly up
//             (980..1080, 220..320), fly down (860..960, 100..200)
//   a plain panel (500..700, 600..700) stands for any other interface
//
// Each frame's virtual buttons are read after the frame, before the next
// one clears them; Run counts what a sequence of touches produced and stops
// after its last step's frame.
#include <map>
#include <string>
#include <vector>

#include "engine/ui/canvas_group.h"
#include "game/building/build_hud.h"
#include "game/input/dual_touch_controller.h"
#include "game/input/on_screen_joystick.h"
#include "touch_fixture.h"

namespace inputtest {

inline const glm::vec2 kOpen{640, 360}, kJump{1150, 150}, kCrouch{1150, 270}, kInventory{1150, 650}, kStick{150, 150},
    kFlyUp{1030, 270}, kFlyDown{910, 150}, kPanel{600, 650};

// One step of a touch sequence; each takes `frames` frames.
struct Step {
  enum Op { Down, Move, Up, Cancel, Hold } op;
  int finger = 0;
  glm::vec2 at{0};  // Down: where; Move: the movement per frame
  int frames = 1;
};
inline Step D(int finger, glm::vec2 at) { return {Step::Down, finger, at, 1}; }
inline Step M(int finger, glm::vec2 per_frame, int frames = 1) { return {Step::Move, finger, per_frame, frames}; }
inline Step U(int finger) { return {Step::Up, finger, {}, 1}; }
inline Step C(int finger) { return {Step::Cancel, finger, {}, 1}; }
inline Step H(int frames) { return {Step::Hold, 0, {}, frames}; }

struct Outcome {
  int builds = 0;
  int fires = 0;
  float maxLookX = 0;  // largest |look delta x| seen
  float maxLookY = 0;
  float maxFill = 0;  // of the ring
  std::vector<float> fireTimes;
};

class ControlsFixture : public TouchFixture {
 protected:
  ControlsFixture() {
    auto* controls = engine::CreateRect("TouchControls", root(), engine::UiLayout::Fill());
    group_ = controls->gameObject()->AddComponent<engine::CanvasGroup>();
    engine::Transform* parent = controls->transform();
    jump_ = Panel("ButtonJump", {1100, 100}, {100, 100}, parent);
    crouch_ = Panel("ButtonCrouch", {1100, 220}, {100, 100}, parent);
    inventory_ = Panel("ButtonInventory", {1100, 600}, {100, 100}, parent);
    build_ = Panel("ButtonBuild", {980, 100}, {100, 100}, parent);
    Panel("Panel", {500, 600}, {200, 100});

    engine::Image* base = Panel("Joystick", {50, 50}, {200, 200}, parent);
    stick_ = base->gameObject()->AddComponent<tombeck::OnScreenJoystick>();

    auto* fly = engine::CreateRect("FlyObject", parent, engine::UiLayout::Fill());
    auto* flyGroup = fly->gameObject()->AddComponent<engine::CanvasGroup>();
    auto* flyButton = Panel("ButtonFly", {1100, 100}, {100, 100}, fly->transform());
    auto* up = Panel("ButtonFlyUp", {980, 220}, {100, 100}, fly->transform());
    auto* down = Panel("ButtonFlyDown", {860, 100}, {100, 100}, fly->transform());
    fly->gameObject()->SetActive(false);

    ring_ = engine::CreateImage("ProgressRing", parent, engine::UiLayout::At({0, 0}, {0, 0}, {80, 80}));
    ring_->raycastTarget = false;
    ring_->fillMethod = engine::FillMethod::Radial360;
    ring_->SetFillAmount(0);

    ctl_ = controls->gameObject()->AddComponent<tombeck::DualTouchController>();
    ctl_->joystick_ = stick_;
    ctl_->progressImage_ = ring_;
    ctl_->FlyObject_ = flyGroup;
    ctl_->buttonFly = flyButton->GetComponent<engine::RectTransform>();
    ctl_->buttonFlyUp = up->GetComponent<engine::RectTransform>();
    ctl_->buttonFlyDown = down->GetComponent<engine::RectTransform>();
    Frame();
    ctl_->InitializeOnce();
  }
  // The HUD's class-wide notifications.
  void ShopOpensOrCloses() { tombeck::BuildHud::E_OnShow_GeneralShop.Invoke(); }
  void BuildCompleteOpensOrCloses() { tombeck::BuildHud::E_OnShow_CompleteBuild.Invoke(); }

  bool Is(voxel::InputButton b, voxel::ButtonState s) const { return ctl_->button(b).pressState == s; }

  // Plays the steps and collects what came out, frame by frame.
  Outcome Run(const std::vector<Step>& steps) {
    Outcome out;
    for (const Step& s : steps) {
      for (int i = 0; i < s.frames; ++i) {
        glm::vec2& p = at_[s.finger];
        switch (s.op) {
          case Step::Down:
            p = s.at;
            TouchFixture::Down(s.finger, p);
            break;
          case Step::Move:
            p += s.at;
            MoveTo(s.finger, p);
            break;
          case Step::Up:
            TouchFixture::Up(s.finger, p);
            break;
          case Step::Cancel:
            Cancel(s.finger, p);
            break;
          case Step::Hold:
            break;
        }
        Frame();
        if (ctl_->GetButtonDown(voxel::InputButton::Build)) ++out.builds;
        if (ctl_->GetButtonDown(voxel::InputButton::Fire)) {
          ++out.fires;
          out.fireTimes.push_back(engine::Time::time());
        }
        out.maxLookX = std::max(out.maxLookX, std::abs(ctl_->mouseX));
        out.maxLookY = std::max(out.maxLookY, std::abs(ctl_->mouseY));
        out.maxFill = std::max(out.maxFill, ring_->fillAmount());
      }
    }
    return out;
  }

  tombeck::DualTouchController* ctl_ = nullptr;
  tombeck::OnScreenJoystick* stick_ = nullptr;
  engine::CanvasGroup* group_ = nullptr;
  engine::Image* ring_ = nullptr;
  engine::Image* jump_ = nullptr;
  engine::Image* inventory_ = nullptr;
  engine::Image* crouch_ = nullptr;
  engine::Image* build_ = nullptr;
  std::map<int, glm::vec2> at_;
};

}  // namespace inputtest
