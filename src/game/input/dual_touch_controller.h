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
// The round buttons act only for a touch that began on one and never left
// it (buttonFingers): Crouch, the Bag and Jump when it goes down, Build and
// Land when it lifts there. A look drag or a long press released over a
// button does nothing. Each press is heard once: Jump by the character's jump
// sound, or a click when the character cannot jump then; Build by what the
// build answered (the block's place sound, a miss, a refusal), or the refusal
// "cancel" when it laid nothing and said nothing; the others by a click.
//
// While the shop is open every touch goes to the shop, except one that goes
// down on Jump where the shop leaves Jump free (nothing drawn over it there):
// the player may still hop while choosing a house. The Bag is hidden then.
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
#include <string>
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
  std::map<int, voxel::InputButton> buttonFingers;  // began on a round button and have not left it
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
  // A sound the world played (its OnSound): the answer a press may wait for.
  void HearWorldSound(const std::string& name);

  static constexpr float kTapSeconds = 0.3f;
  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kDoubleTapSeconds = 0.4f;
  // The Crouch button's fill while the player crouches: amber, dark enough
  // under its white label over any sky.
  static constexpr glm::vec4 kCrouchOnColor{0.42f, 0.24f, 0.0f, 0.85f};
  static constexpr float kRepeatHoldSpeed = 2.0f;
  static constexpr float kFirstHoldSpeed = 1.5f;
  // How long a Jump press waits for the jump sound before it clicks: the
  // jump itself comes with a physics step after the press.
  static constexpr float kJumpAnswerSeconds = 0.05f;
  static constexpr const char* kClickSound = "click";
  static constexpr const char* kRefusalSound = "cancel";

 protected:
  void UpdateInputState() override;
  void LateUpdate() override;
  void OnDestroy() override { Unsubscribe(); }

 private:
  void Began(const engine::Touch& touch, int fid, float now);
  void Moved(const engine::Touch& touch, int fid, float now, bool overUi);
  void Stationary(const engine::Touch& touch, int fid, float now, bool overUi);
  void Ended(const engine::Touch& touch, int fid, float now, bool overUi);
  void Canceled(int fid);
  void ManageTouchUnderShop(const engine::Touch& touch, int fid, float now);
  // The round button the touch began on, if it is still on it.
  bool PressedOn(int fid, voxel::InputButton b) const;
  const engine::Ref<engine::RectTransform>* RectOf(voxel::InputButton b) const;
  // Whether a shown control lies at the point with nothing drawn over it.
  static bool Free(const engine::Ref<engine::RectTransform>& rect, glm::vec2 point);
  // The press's one sound: now (a click), or once its own answer came or
  // failed to come (SettleAnswer).
  void AnswerPress(voxel::InputButton b, float now);
  void SettleAnswer(float now);
  void Click();
  void ListenToWorld();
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
  engine::Ref<engine::Component> sound_world_;
  engine::ListenerId sound_listener_ = 0;

  // The press waiting for its answer: the sounds heard since it, and until
  // when it waits before `fallback_` plays.
  struct PendingAnswer {
    voxel::InputButton button = voxel::InputButton::Count;
    float until = 0;
    long playsBefore = 0;  // engine sounds other than our own clicks
    long worldBefore = 0;
    long jumpsBefore = 0;
  };
  PendingAnswer pending_;
  long own_clicks_ = 0;
  long world_sounds_ = 0;
  long jump_sounds_ = 0;
};

}  // namespace tombeck
