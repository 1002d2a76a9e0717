#include "game/input/dual_touch_controller.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"
#include "game/building/build_hud.h"
#include "game/data/data_api_controller.h"
#include "game/input/on_screen_joystick.h"
#include "voxel/first_person_controller.h"
#include "voxel/voxel_world.h"

namespace tombeck {
namespace {

using engine::TouchPhase;
using voxel::InputButton;

bool Contains(const engine::Ref<engine::RectTransform>& rect, glm::vec2 point) {
  return rect && rect->ContainsScreenPoint(point);
}

bool Shown(const engine::Component* c) { return c && c->gameObject()->activeInHierarchy(); }

}  // namespace

DualTouchController::~DualTouchController() { Unsubscribe(); }

void DualTouchController::Unsubscribe() {
  // The events are class-wide and outlive every scene (they last as long as
  // the engine), so a controller leaves them when it goes.
  if (shop_listener_) BuildHud::E_OnShow_GeneralShop.Remove(shop_listener_);
  if (complete_listener_) BuildHud::E_OnShow_CompleteBuild.Remove(complete_listener_);
  shop_listener_ = complete_listener_ = 0;
  if (auto* world = static_cast<voxel::VoxelWorld*>(sound_world_.Get()); world && sound_listener_)
    world->OnSound.Remove(sound_listener_);
  sound_world_ = {};
  sound_listener_ = 0;
}

void DualTouchController::ListenToWorld() {
  voxel::VoxelWorld* world = voxel::VoxelWorld::Instance();
  if (!world || sound_world_.Get() == world) return;
  if (auto* old = static_cast<voxel::VoxelWorld*>(sound_world_.Get()); old && sound_listener_)
    old->OnSound.Remove(sound_listener_);
  sound_world_ = world;
  sound_listener_ = world->OnSound.Add([this](const std::string& name, glm::vec3) { HearWorldSound(name); });
}

void DualTouchController::HearWorldSound(const std::string& name) {
  ++world_sounds_;
  const auto* character = voxel::FirstPersonController::Instance();
  if (name == (character ? character->jumpSound : std::string("jump"))) ++jump_sounds_;
}

bool DualTouchController::Initialize() {
  engine::GameObject* self = gameObject();
  const std::pair<const char*, engine::Ref<engine::RectTransform>*> named[] = {
      {"ButtonBuild", &buttonBuildRT},
      {"ButtonJump", &buttonJumpRT},
      {"ButtonCrouch", &buttonCrouchRT},
      {"ButtonInventory", &buttonInventoryRT},
  };
  for (const auto& [name, field] : named)
    if (engine::GameObject* child = self->FindChild(name)) *field = child->GetComponent<engine::RectTransform>();

  engine::Canvas* root = nullptr;
  if (auto* rect = GetComponent<engine::RectTransform>()) root = rect->RootCanvas();
  if (!root && progressImage_) root = progressImage_->GetComponent<engine::RectTransform>()->RootCanvas();
  if (root) {
    const glm::vec2 size = root->size();
    heightRoot_ = size.y;
    widthRoot_ = size.x;
  }

  if (buttonCrouchRT) crouch_image_ = buttonCrouchRT->GetComponent<engine::Image>();
  if (crouch_image_) crouch_color_ = crouch_image_->color;

  canvasGroup = GetComponent<engine::CanvasGroup>();
  if (canvasGroup) canvasGroup->SetAlpha(0);
  startTime = engine::Time::time();

  Unsubscribe();
  shop_listener_ = BuildHud::E_OnShow_GeneralShop.Add([this] { OnShowGeneralShop(); });
  complete_listener_ = BuildHud::E_OnShow_CompleteBuild.Add([this] { OnShowCompleteBuild(); });
  ListenToWorld();

  if (DataAPIController* api = DataAPIController::Instance())
    if (auto info = api->GetPlayerInfo()) rotationSpeed = static_cast<float>(info->sensitivity) / 10.0f;
  return true;
}

void DualTouchController::UpdateInputState() {
  if (!isInitialized()) return;
  const float now = engine::Time::time();
  if (canvasGroup && canvasGroup->alpha() < alpha)
    canvasGroup->SetAlpha(std::min((now - startTime) / fadeInSpeed, alpha));
  focused = true;
  SettleAnswer(now);
  for (const engine::Touch& touch : engine::Input::touches()) ManageTouch(touch);
  keyboard.Step(*this);
  ShowCrouching();
  if (OnScreenJoystick* stick = joystick_.Get()) {
    horizontalAxis = stick->Horizontal();
    verticalAxis = stick->Vertical();
  } else {
    horizontalAxis = verticalAxis = 0;
  }
}

void DualTouchController::ManageTouch(const engine::Touch& touch) {
  const int fid = touch.fingerId;
  const float now = engine::Time::time();
  if (isShowGeneralShop) {
    ManageTouchUnderShop(touch, fid, now);
    return;
  }
  engine::Debug::Log(std::to_string(fid));

  bool overUi = false;
  const glm::vec3 at(touch.position, 0);
  if (touch.phase == TouchPhase::Began) {
    // The mark of an earlier touch of this finger whose end went unseen (it
    // lifted while the shop was open) would cost the new touch its tap.
    std::erase(fingerIdOverUi, fid);
    if (engine::EventSystem::IsPointerOverGameObject(fid)) {
      fingerIdOverUi.push_back(fid);
      overUi = true;
    } else {
      screenPos = at;
    }
  } else {
    auto it = std::find(fingerIdOverUi.begin(), fingerIdOverUi.end(), fid);
    if (it != fingerIdOverUi.end() && (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled)) {
      fingerIdOverUi.erase(it);
      overUi = true;
    } else {
      screenPos = at;
    }
  }

  if (OnScreenJoystick* stick = joystick_.Get(); stick && stick->IsStickFinger(fid)) return;

  switch (touch.phase) {
    case TouchPhase::Began:
      Began(touch, fid, now);
      break;
    case TouchPhase::Moved:
      Moved(touch, fid, now, overUi);
      break;
    case TouchPhase::Stationary:
      Stationary(touch, fid, now, overUi);
      break;
    case TouchPhase::Ended:
      Ended(touch, fid, now, overUi);
      break;
    case TouchPhase::Canceled:
      Canceled(fid);
      break;
  }
}

void DualTouchController::ManageTouchUnderShop(const engine::Touch& touch, int fid, float now) {
  mouseX = mouseY = 0;
  if (touch.phase == TouchPhase::Began) {
    buttonFingers.erase(fid);
    if (!Free(buttonJumpRT, touch.position)) return;
    buttonFingers[fid] = InputButton::Jump;
    PressDown(InputButton::Jump);
    AnswerPress(InputButton::Jump, now);
    return;
  }
  if (!PressedOn(fid, InputButton::Jump)) return;
  if (!Contains(buttonJumpRT, touch.position)) {
    buttonFingers.erase(fid);
    return;
  }
  if (touch.phase == TouchPhase::Ended) ReleaseJump(now);
  if (touch.phase == TouchPhase::Ended || touch.phase == TouchPhase::Canceled) buttonFingers.erase(fid);
}

void DualTouchController::Began(const engine::Touch& touch, int fid, float now) {
  downPosition[fid] = touch.position;
  isDragged[fid] = false;
  buttonFingers.erase(fid);
  // A hidden control takes no touch (the Bag under the build-complete panel).
  // Crouch toggles on a down press in the first-person controller; Build and
  // Land act when the touch lifts there (Ended).
  struct Round {
    InputButton button;
    const engine::Ref<engine::RectTransform>& rect;
    bool shown;
    bool onDown;
  };
  const Round rounds[] = {
      {InputButton::Inventory, buttonInventoryRT, Shown(buttonInventoryRT.Get()), true},
      {InputButton::Jump, buttonJumpRT, IsJumpVisible(), true},
      {InputButton::Fly, buttonFly, IsFlyVisible(), false},
      {InputButton::Build, buttonBuildRT, Shown(buttonBuildRT.Get()), false},
      {InputButton::Crouch, buttonCrouchRT, Shown(buttonCrouchRT.Get()), true},
  };
  for (const Round& r : rounds) {
    if (!r.shown || !Contains(r.rect, touch.position)) continue;
    buttonFingers[fid] = r.button;
    if (r.onDown) {
      PressDown(r.button);
      AnswerPress(r.button, now);
    }
    return;
  }
  // Fly up and down are held, pressed while a finger rests on them.
  if (IsFlyVisible() && (Contains(buttonFlyUp, touch.position) || Contains(buttonFlyDown, touch.position))) Click();
  timePress[fid] = now;
}

bool DualTouchController::Travel(int fid, glm::vec2 position) {
  auto dragged = isDragged.find(fid);
  if (dragged == isDragged.end()) return false;
  if (!dragged->second) {
    auto down = downPosition.find(fid);
    dragged->second = down != downPosition.end() && glm::length(position - down->second) > dragThreshold;
  }
  return dragged->second;
}

void DualTouchController::Moved(const engine::Touch& touch, int fid, float now, bool overUi) {
  // The dead zone is the finger's travel since it went down: jitter turns
  // nothing, and once past it every movement turns the view, however slow.
  const bool dragging = Travel(fid, touch.position);
  if (finderIdRotate == fid || (finderIdRotate == -1 && dragging)) {
    finderIdRotate = fid;
    mouseX = touch.deltaPosition.x * rotationSpeed;
    mouseY = touch.deltaPosition.y * rotationSpeed;
  } else if (finderIdRotate == -1) {
    mouseX = mouseY = 0;
  }
  if (auto it = buttonFingers.find(fid); it != buttonFingers.end()) {
    const auto* rect = RectOf(it->second);
    if (!rect || !Contains(*rect, touch.position)) buttonFingers.erase(it);
  }
  if (HasFreshRecord(fid)) LongPress(touch, fid, now, overUi);

  const bool owned = fid == fingerId_Build1 || fid == finderIdRotate;
  if (IsFlyVisible() && Contains(buttonFlyUp, touch.position) && !owned) {
    Press(InputButton::Up);
    return;
  }
  if (IsFlyVisible() && Contains(buttonFlyDown, touch.position) && !owned) Press(InputButton::Down);
}

void DualTouchController::Stationary(const engine::Touch& touch, int fid, float now, bool overUi) {
  StopLook(fid);
  if (HasFreshRecord(fid)) LongPress(touch, fid, now, overUi);
  if (Contains(buttonFlyUp, touch.position) && IsFlyVisible())
    Press(InputButton::Up);
  else if (Contains(buttonFlyDown, touch.position) && IsFlyVisible())
    Press(InputButton::Down);
}

void DualTouchController::LongPress(const engine::Touch& touch, int fid, float now, bool overUi) {
  // Both callers check HasFreshRecord first, so the press time exists and the lookup does not
  // insert a zero.
  if (now - timePress[fid] <= kHoldSeconds || overUi) return;
  if (std::find(fingerIdOverUi.begin(), fingerIdOverUi.end(), fid) != fingerIdOverUi.end()) return;
  // One finger at a time may charge the ring; a second one waits until the first ends or is
  // cancelled.
  if (fingerId_Build1 != -1 && fingerId_Build1 != fid) return;

  screenPos = glm::vec3(touch.position, 0);
  fingerId_Build1 = fid;
  engine::Image* ring = progressImage_.Get();
  if (!ring) return;
  if (auto* rect = ring->GetComponent<engine::RectTransform>()) {
    // The canvas follows the window; sizes taken at start go stale on a resize.
    if (engine::Canvas* canvas = rect->RootCanvas()) {
      widthRoot_ = canvas->size().x;
      heightRoot_ = canvas->size().y;
    }
    // Converts screen pixels to canvas units: a touch at x 540 on a 1080 pixel wide screen lands
    // at 400 on a canvas 800 wide.
    rect->anchoredPosition = {touch.position.x * widthRoot_ / static_cast<float>(engine::Screen::width()),
                              touch.position.y * heightRoot_ / static_cast<float>(engine::Screen::height())};
  }
  // Filling takes about 1 / speedHold seconds, half a second at a speed of 2. Fire comes on the
  // call after the ring is full, then the ring empties and charges again for as long as the finger
  // holds.
  if (ring->fillAmount() < 1) {
    ring->SetFillAmount(ring->fillAmount() + engine::Time::deltaTime() * speedHold);
  } else {
    speedHold = kRepeatHoldSpeed;
    PressDown(InputButton::Fire);
    ring->SetFillAmount(0);
  }
}

void DualTouchController::Ended(const engine::Touch& touch, int fid, float now, bool overUi) {
  StopLook(fid);
  if (fid == fingerId_Build1) {
    speedHold = kFirstHoldSpeed;
    fingerId_Build1 = -1;
    if (progressImage_) progressImage_->SetFillAmount(0);
  }
  if (fid == finderIdRotate) finderIdRotate = -1;

  Travel(fid, touch.position);
  // Only a press of the button itself: a look drag or a long press that
  // happens to end on a button does nothing there (it used to switch flying
  // after a jump, or lay a block).
  const bool onButton = (Contains(buttonJumpRT, touch.position) && IsJumpVisible()) ||
                        (Contains(buttonFly, touch.position) && IsFlyVisible()) ||
                        (Contains(buttonCrouchRT, touch.position) && Shown(buttonCrouchRT.Get())) ||
                        (Contains(buttonInventoryRT, touch.position) && Shown(buttonInventoryRT.Get())) ||
                        (Contains(buttonBuildRT, touch.position) && Shown(buttonBuildRT.Get()));
  if (PressedOn(fid, InputButton::Jump) && IsJumpVisible()) {
    ReleaseJump(now);
  } else if (PressedOn(fid, InputButton::Fly) && IsFlyVisible()) {
    ReleaseFly(now);
    Click();
  } else if (PressedOn(fid, InputButton::Crouch)) {
    PressUp(InputButton::Crouch);
  } else if (PressedOn(fid, InputButton::Inventory)) {
    PressUp(InputButton::Inventory);
  } else if (PressedOn(fid, InputButton::Build) && Shown(buttonBuildRT.Get())) {
    // A build at the crosshair: the tap's screen point is the view's centre.
    screenPos = glm::vec3(static_cast<float>(engine::Screen::width()) * 0.5f,
                          static_cast<float>(engine::Screen::height()) * 0.5f, 0);
    PressDown(InputButton::Build);
    AnswerPress(InputButton::Build, now);
  } else if (!onButton && !overUi && HasFreshRecord(fid) && now - timePress[fid] < kTapSeconds) {
    PressDown(InputButton::Build);
  }
  Forget(fid);
}

bool DualTouchController::PressedOn(int fid, InputButton b) const {
  auto it = buttonFingers.find(fid);
  return it != buttonFingers.end() && it->second == b;
}

const engine::Ref<engine::RectTransform>* DualTouchController::RectOf(InputButton b) const {
  switch (b) {
    case InputButton::Inventory:
      return &buttonInventoryRT;
    case InputButton::Jump:
      return &buttonJumpRT;
    case InputButton::Fly:
      return &buttonFly;
    case InputButton::Build:
      return &buttonBuildRT;
    case InputButton::Crouch:
      return &buttonCrouchRT;
    default:
      return nullptr;
  }
}

bool DualTouchController::Free(const engine::Ref<engine::RectTransform>& rect, glm::vec2 point) {
  if (!rect || !Shown(rect.Get()) || !rect->ContainsScreenPoint(point)) return false;
  const engine::GameObject* button = rect->gameObject();
  for (const engine::GameObject* top = engine::RaycastTop(point); top;) {
    if (top == button) return true;
    const engine::Transform* parent = top->transform()->parent();
    top = parent ? parent->gameObject() : nullptr;
  }
  return false;
}

void DualTouchController::Click() {
  ++own_clicks_;
  engine::Audio::Play(kClickSound);
}

void DualTouchController::AnswerPress(InputButton b, float now) {
  if (b != InputButton::Jump && b != InputButton::Build) {
    Click();
    return;
  }
  // One press waits at a time; an earlier one is answered now.
  if (pending_.button != InputButton::Count) SettleAnswer(pending_.until);
  ListenToWorld();
  // Build is answered within its frame (the character builds in Update);
  // Jump by a physics step after the press.
  pending_ = {b, b == InputButton::Jump ? now + kJumpAnswerSeconds : now, engine::Audio::PlayCount() - own_clicks_,
              world_sounds_, jump_sounds_};
}

void DualTouchController::SettleAnswer(float now) {
  if (pending_.button == InputButton::Count) return;
  const bool jump = pending_.button == InputButton::Jump;
  const bool answered =
      jump ? jump_sounds_ > pending_.jumpsBefore
           : world_sounds_ > pending_.worldBefore || engine::Audio::PlayCount() - own_clicks_ > pending_.playsBefore;
  if (answered) {
    pending_ = {};
    return;
  }
  if (now < pending_.until) return;
  pending_ = {};
  // A jump that did not happen (in the air, flying) still clicks; a Build
  // that laid nothing and said nothing is refused.
  if (jump)
    Click();
  else
    engine::Audio::Play(kRefusalSound);
}

void DualTouchController::LateUpdate() { SettleAnswer(engine::Time::time()); }

// Gives up the same claims as Ended but presses and releases no button, so an interrupted touch
// cannot build or jump.
void DualTouchController::Canceled(int fid) {
  StopLook(fid);
  if (fid == fingerId_Build1) {
    fingerId_Build1 = -1;
    if (progressImage_) progressImage_->SetFillAmount(0);
  }
  if (fid == finderIdRotate) finderIdRotate = -1;
  Forget(fid);
}

void DualTouchController::StopLook(int fid) {
  // Only the finger that turns the view may stop it: touches come in the
  // order the fingers went down, so a second finger resting or lifting after
  // the turning one would otherwise wipe its movement every frame.
  if (finderIdRotate == -1 || finderIdRotate == fid) mouseX = mouseY = 0;
}

void DualTouchController::ShowCrouching() {
  engine::Image* image = crouch_image_.Get();
  if (!image) return;
  const voxel::FirstPersonController* character = voxel::FirstPersonController::Instance();
  // As the character stands after last frame: a press shows a frame later.
  const bool crouching = character && character->isCrouched && !character->isFlying;
  if (crouching == shows_crouching_) return;
  shows_crouching_ = crouching;
  image->color = crouching ? kCrouchOnColor : crouch_color_;
}

bool DualTouchController::HasFreshRecord(int fid) const {
  auto it = isDragged.find(fid);
  // False both for a finger without a press record and for one that has dragged.
  return timePress.count(fid) && it != isDragged.end() && !it->second;
}

void DualTouchController::Forget(int fid) {
  timePress.erase(fid);
  isDragged.erase(fid);
  downPosition.erase(fid);
  buttonFingers.erase(fid);
}

void DualTouchController::ReleaseJump(float now) {
  PressUp(InputButton::Jump);
  voxel::VirtualButton& jump = button(InputButton::Jump);
  // The gap is measured from release to release. The first release only stores its time; a second
  // one within kDoubleTapSeconds swaps the Jump button for the fly controls and presses Fly.
  if (now - jump.pressEndTime < kDoubleTapSeconds) {
    SetShown(buttonJumpRT, false);
    if (FlyObject_) FlyObject_->gameObject()->SetActive(true);
    PressDown(InputButton::Fly);
  } else {
    jump.pressEndTime = now;
  }
}

void DualTouchController::ReleaseFly(float now) {
  voxel::VirtualButton& fly = button(InputButton::Fly);
  if (now - fly.pressEndTime < kDoubleTapSeconds) {
    ShowWalkingControls();
    // The same Fly press that ReleaseJump sends on the way into flight is sent here on the way
    // out.
    PressDown(InputButton::Fly);
  } else {
    fly.pressEndTime = now;
  }
}

bool DualTouchController::IsJumpVisible() const { return Shown(buttonJumpRT.Get()); }
bool DualTouchController::IsFlyVisible() const { return Shown(FlyObject_.Get()); }

void DualTouchController::ShowWalkingControls() {
  if (FlyObject_) FlyObject_->gameObject()->SetActive(false);
  SetShown(buttonJumpRT, true);
}

void DualTouchController::SetShown(const engine::Ref<engine::RectTransform>& rect, bool shown) {
  if (rect) rect->gameObject()->SetActive(shown);
}

void DualTouchController::OnShowGeneralShop() {
  isShowGeneralShop = !isShowGeneralShop;
  // Jump stays: it takes a touch where the shop leaves it free.
  SetShown(buttonInventoryRT, !isShowGeneralShop);
  StopFlyingForPanel(isShowGeneralShop);
}

void DualTouchController::OnShowCompleteBuild() {
  // The HUD's real state where there is a HUD: a raise too many (a panel
  // shown twice) must not leave the controls hidden for the session.
  if (const BuildHud* hud = BuildHud::FindQuietly())
    isShowBuildComplete = hud->buildCompleteOpen;
  else
    isShowBuildComplete = !isShowBuildComplete;
  // The panel covers the screen: no control under it may take a finger.
  SetShown(buttonInventoryRT, !isShowBuildComplete);
  SetShown(buttonJumpRT, !isShowBuildComplete);
  SetShown(buttonCrouchRT, !isShowBuildComplete);
  SetShown(buttonBuildRT, !isShowBuildComplete);
  if (joystick_) joystick_->gameObject()->SetActive(!isShowBuildComplete);
  StopFlyingForPanel(isShowBuildComplete);
}

void DualTouchController::StopFlyingForPanel(bool panelOpen) {
  // Closing a panel does not resume flight; the player has to double-tap Jump again.
  if (!panelOpen) return;
  voxel::FirstPersonController* character = voxel::FirstPersonController::Instance();
  if (!character || !character->isFlying) return;
  // Sets the character's state directly instead of pressing Fly, and only while it is flying, so a
  // walking character is left alone.
  character->SetFlying(false);
  ShowWalkingControls();
}

}  // namespace tombeck
