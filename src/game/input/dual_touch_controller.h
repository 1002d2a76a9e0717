#pragma once
// DualTouchController: the world's input controller on a phone. It turns the
// frame's touches into what the character controller reads: movement axes
// from the on-screen joystick, look deltas from a one-finger drag on open
// screen, and the virtual buttons (jump, fly, fly up and down, crouch,
// inventory, and the gestures: a quick tap presses build, holding a finger
// still for over half a second fills the ring under it and presses fire each
// time it is full). The round Build button presses build with the screen
// point at the view's centre (a build at the crosshair) when a touch that
// began on it lifts there without having left it.
//
// The dead zone (dragThreshold) is measured on the finger's travel from
// where it went down, not per frame, so the gestures do not change with the
// frame rate: a finger that has travelled more than the dead zone is a look
// drag (isDragged) and never taps or fills the ring, however few frames it
// lasted; from then on each of its movements turns the view in full. A
// finger still inside the dead zone turns nothing. Hidden controls (the Bag
// under the build-complete panel) take no touch. While the player crouches
// the Crouch button wears kCrouchOnColor.
//
// The input base clears the buttons at the start of each frame and then runs
// UpdateInputState; the character controller reads the state after that.
//
// Fingers: the joystick's finger is ignored by every rule here; the first
// finger past the dead zone owns the view until it lifts (finderIdRotate); one finger
// at a time fills the ring (fingerId_Build1). A touch that began on an
// interface element never taps and never fills the ring.
//
// The crouch button presses crouch down when a touch begins on it, so each
// tap toggles crouching in the first-person controller (which crouches and
// stands on a down press); its release still reports up.
//
// The HUD's class-wide panel notifications (VoxelUISetting's
// E_OnShow_GeneralShop and E_OnShow_CompleteBuild, raised once when the shop
// or the build-complete panel opens and once when it closes) are heard from
// Initialize until the controller is gone; each raise toggles its flag.
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "game/input/keyboard_controls.h"
#include "voxel/input_controller.h"

namespace engine {
class CanvasGroup;
class Image;
class RectTransform;
struct Touch;
}  // namespace engine

namespace tombeck {

class OnScreenJoystick;

class DualTouchController : public voxel::InputController {
 public:
  ~DualTouchController() override;

  // Scene settings.
  engine::Ref<OnScreenJoystick> joystick_;
  engine::Ref<engine::Image> progressImage_;
  engine::Ref<engine::CanvasGroup> FlyObject_;
  float heightRoot_ = 0;
  float widthRoot_ = 0;
  float speedHold = 1.5f;
  float dragThreshold = 10;  // pixels of travel from where a finger went down
  float rotationSpeed = 0.1f;
  float alpha = 0.7f;
  float fadeInSpeed = 2.0f;
  engine::Ref<engine::RectTransform> buttonFly, buttonFlyUp, buttonFlyDown;

  // Found at initialisation.
  engine::Ref<engine::RectTransform> buttonInventoryRT, buttonCrouchRT, buttonJumpRT, buttonBuildRT;
  engine::Ref<engine::CanvasGroup> canvasGroup;
  float startTime = 0;

  // Per finger.
  std::map<int, float> timePress;
  std::map<int, bool> isDragged;  // travelled more than dragThreshold since it went down
  std::map<int, glm::vec2> downPosition;
  std::vector<int> buildButtonFingers;  // began on the Build button and have not left it
  std::vector<int> fingerIdOverUi;
  int fingerId_Build1 = -1;
  int finderIdRotate = -1;

  bool isShowGeneralShop = false;
  bool isShowBuildComplete = false;

  // Desktop keys, fed into the same paths as the touches.
  KeyboardControls keyboard;

  bool Initialize() override;
  void ManageTouch(const engine::Touch& touch);

  void OnShowGeneralShop();
  void OnShowCompleteBuild();

  // The releases of the jump and fly buttons, shared with the keyboard:
  // a second release within 0.4 s switches between walking and flying.
  void ReleaseJump(float now);
  void ReleaseFly(float now);
  bool IsJumpVisible() const;
  bool IsFlyVisible() const;

  static constexpr float kTapSeconds = 0.3f;
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kDoubleTapSeconds = 0.4f;
  // The Crouch button's fill while the player crouches: amber, dark enough
  // under its white label over any sky.
  static constexpr glm::vec4 kCrouchOnColor{0.42f, 0.24f, 0.0f, 0.85f};
  static constexpr float kRepeatHoldSpeed = 2.0f;
  static constexpr float kFirstHoldSpeed = 1.5f;

 protected:
  void UpdateInputState() override;
  void OnDestroy() override { Unsubscribe(); }

 private:
  void Began(const engine::Touch& touch, int fid, float now);
  void Moved(const engine::Touch& touch, int fid, float now, bool overUi);
  void Stationary(const engine::Touch& touch, int fid, float now, bool overUi);
  void Ended(const engine::Touch& touch, int fid, float now, bool overUi);
  void Canceled(int fid);
  void LongPress(const engine::Touch& touch, int fid, float now, bool overUi);
  void StopLook(int fid);
  bool HasFreshRecord(int fid) const;  // recorded and not dragged
  // Marks the finger dragged once it is farther than the dead zone from where
  // it went down; true when it is (or was before).
  bool Travel(int fid, glm::vec2 position);
  void ShowCrouching();
  void Forget(int fid);
  void ShowWalkingControls();
  void StopFlyingForPanel(bool panelOpen);
  void SetShown(const engine::Ref<engine::RectTransform>& rect, bool shown);
  void Unsubscribe();

  engine::Ref<engine::Image> crouch_image_;
  glm::vec4 crouch_color_{0};
  bool shows_crouching_ = false;
  engine::ListenerId shop_listener_ = 0;
  engine::ListenerId complete_listener_ = 0;
};

}  // namespace tombeck
