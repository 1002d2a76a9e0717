/*
 * Turns input into a moving body, a posed camera and actions on the world. Update turns the view,
 * handles the buttons and poses the camera; LateUpdate then casts the crosshair from that pose, so
 * a press acts on the crosshair of the frame before. FixedUpdate moves the body at its own step,
 * along the same yaw. Rays go to the bound world first and to a bare voxel query otherwise; with a
 * query alone a hit is still found, but nothing is damaged or built.
 */
#include "voxel/first_person_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/voxel_player.h"

namespace voxel {
namespace {

// The one the accessor answers with: the running engine's.
struct FirstPersonFound {
  engine::Ref<FirstPersonController> controller;
};
engine::Ref<FirstPersonController>& Slot() { return engine::ClassWide<FirstPersonFound>().controller; }

// Quarter turns that make a block face the player: 1 looking along +x,
// 3 along -x, 2 along -z, 0 along +z.
int FacingRotation(glm::vec3 forward) {
  // The larger horizontal component decides and a tie goes to z: (0.8, 0, -0.6) gives 1, (0.5, 0,
  // -0.5) gives 2.
  if (std::abs(forward.x) > std::abs(forward.z)) return forward.x > 0 ? 1 : 3;
  return forward.z < 0 ? 2 : 0;
}

}  // namespace

FirstPersonController* FirstPersonController::Instance() { return Slot().Get(); }

void FirstPersonController::Awake() {
  // The last controller to awake is the one Instance() returns.
  Slot() = this;
  camera_ = gameObject()->GetComponentInChildren<VoxelCamera>(true);
  if (!camera_) {
    auto* go = engine::Engine::Instance().CreateGameObject("Main Camera", transform());
    camera_ = go->AddComponent<VoxelCamera>();
  }
  ApplyCameraPose();
  VoxelCharacterController::Awake();
}

void FirstPersonController::OnDestroy() {
  // Clears the slot only while it still names this controller, so that destroying an old one does
  // not drop a newer one that took its place.
  if (Slot().Get() == this) Slot().Reset();
  VoxelCharacterController::OnDestroy();
}

glm::vec3 FirstPersonController::cameraPosition() const {
  if (VoxelCamera* c = camera_.Get()) return c->position();
  // Without a camera the eye is taken at standing height, crouched or not.
  return feet() + glm::vec3(0, eyeHeight, 0);
}

glm::vec3 FirstPersonController::cameraForward() const {
  if (VoxelCamera* c = camera_.Get()) return c->forward();
  return transform()->forward();
}

void FirstPersonController::LookAt(glm::vec3 point) {
  const glm::vec3 d = point - cameraPosition();
  // A point at the camera gives no direction, so the view is left as it was.
  if (glm::length(d) < 1e-6f) return;
  // Yaw 0 looks along +z and 90 along +x. Pitch is negative upwards: a point one up and one ahead
  // gives -45.
  yaw = glm::degrees(std::atan2(d.x, d.z));
  pitch = std::clamp(glm::degrees(-std::atan2(d.y, std::sqrt(d.x * d.x + d.z * d.z))), minPitch, maxPitch);
  ApplyCameraPose();
}

void FirstPersonController::Update() {
  if (InputController* in = input()) in->BeginFrameIfNeeded();
  CheckWaterStatus();
  RotateView();
  HandleButtons();
  ApplyCameraPose();
}

void FirstPersonController::LateUpdate() {
  UpdateCrosshair();
  OnFrameUpdate();
}

void FirstPersonController::UpdateCameraSwitch(float dt) { switchingLapse = std::max(0.0f, switchingLapse - dt); }

void FirstPersonController::RotateView() {
  // Counted down before the early return, so a camera switch also ends while the look is frozen or
  // the input unfocused. An override of RotateView has to keep this call or count down itself.
  UpdateCameraSwitch(engine::Time::deltaTime());
  InputController* in = input();
  if (!in || !in->focused || IsLookFrozen()) return;
  ApplyLookRotation();
}

void FirstPersonController::ApplyLookRotation() {
  InputController* in = input();
  if (!in) return;
  yaw += in->mouseX * lookSensitivity;
  pitch = std::clamp(pitch - in->mouseY * lookSensitivity, minPitch, maxPitch);
  // fmod keeps the sign, so yaw stays between -360 and 360: 725 becomes 5 and -370 becomes -10.
  yaw = std::fmod(yaw, 360.0f);
}

void FirstPersonController::ApplyCameraPose() {
  // The body takes only the yaw; the pitch goes to the camera, so looking up or down does not tilt
  // the body.
  transform()->SetEulerAngles({0, yaw, 0});
  if (VoxelCamera* c = camera_.Get()) {
    const float eye = isCrouched && !isFlying && !isInWater ? crouchEyeHeight : eyeHeight;
    c->transform()->SetLocalPosition({0, eye + bob_ + waterPivotOffset(), 0});
    c->transform()->SetLocalEulerAngles({ViewPitch(), 0, 0});
    // The eye is passed without the bob, which makes the bob part of the distance measured from
    // it.
    KeepCameraOutOfBlocks(*c, feet() + glm::vec3(0, eye + waterPivotOffset(), 0));
  }
}

void FirstPersonController::KeepCameraOutOfBlocks(VoxelCamera& camera, glm::vec3 eye) {
  // A camera posed away from the eye (build mode's view from above and
  // behind) comes forward along the line from the eye until no block stands
  // between them: it never looks out of a tree's leaves or a hill.
  const glm::vec3 at = camera.transform()->position();
  const glm::vec3 d = at - eye;
  const float length = glm::length(d);
  // Also keeps the division below away from zero.
  if (length < 0.25f) return;  // at the eye, give or take the bob
  const glm::vec3 direction = d / length;
  VoxelHitInfo hit;
  constexpr RayFilter filter = RayFilter::IgnoreWater | RayFilter::IgnorePlants;
  // Cast past the camera by the clearance, so that a block just behind it counts too.
  const float reach = length + kCameraClearance;
  bool blocked = false;
  if (VoxelWorld* w = world())
    blocked = w->RayCast(eye, direction, reach, hit, filter);
  else if (const VoxelQuery* q = worldQuery())
    blocked = voxel::RayCast(*q, eye, direction, reach, hit, filter);
  // With the camera 5 from the eye the ray reaches 5.3: a block at 4 puts the camera at 3.7, one
  // at 5.2 at 4.9, and one nearer than 0.3 puts it at the eye.
  if (blocked) camera.transform()->SetPosition(eye + direction * std::max(0.0f, hit.distance - kCameraClearance));
}

void FirstPersonController::HandleButtons() {
  InputController* in = input();
  if (!in) return;
  const float now = engine::Time::time();
  if (in->GetButtonDown(InputButton::Jump)) jumpRequested_ = true;
  if (in->GetButtonDown(InputButton::Fly)) ToggleFly();
  if (in->GetButtonDown(InputButton::Crouch)) {
    if (!isCrouched) {
      isCrouched = true;
    } else if (const VoxelQuery* q = worldQuery()) {
      // Stand up only where there is room.
      const glm::vec3 half(radius, characterHeight * 0.5f, radius);
      if (!BoxBlocked(*q, feet() + glm::vec3(0, characterHeight * 0.5f, 0), half)) isCrouched = false;
    } else {
      isCrouched = false;
    }
  }
  flyVertical_ = (in->GetButton(InputButton::Up) ? 1.0f : 0.0f) - (in->GetButton(InputButton::Down) ? 1.0f : 0.0f);

  if (in->GetButtonDown(InputButton::Fire) && ConsumeFirePress()) {
    in->ClearButton(InputButton::Fire);
    // Holds off the hit test below in this frame as well, since fire may still be down.
    nextHitAllowed = now + 0.5f;
  }
  if (in->GetButton(InputButton::Fire) && now >= nextHitAllowed) {
    VoxelPlayer* player = VoxelPlayer::Instance();
    const float delay = player ? player->hitDelay : 0.2f;
    // Both branches must renew lastHitButtonPressed, or held fire would act every frame. DoHit
    // does so through HitWithDamage; an override that skips that has to set the time itself.
    if (now - lastHitButtonPressed > delay) {
      if (ItemObject* item = crosshairOnItem.Get()) {
        lastHitButtonPressed = now;
        PickUp(item);
      } else {
        DoHit(player ? player->hitDamage : 1);
      }
    }
  }
  if (in->GetButtonDown(InputButton::Build) && !crosshairOnItem)
    DoBuild(cameraPosition(), cameraForward(), glm::vec3(0), -1);
}

float FirstPersonController::GetInput() {
  InputController* in = input();
  axes_ = in ? glm::vec2(in->horizontalAxis, in->verticalAxis) : glm::vec2(0);
  // Keeps diagonals from being faster: (1, 1) is scaled to length 1, while a half-pressed stick
  // keeps its smaller length.
  if (glm::length(axes_) > 1) axes_ = glm::normalize(axes_);
  if (isFlying) return flySpeed;
  if (isInWater) return swimSpeed;
  if (isCrouched) return walkSpeed * 0.75f;
  if (in && in->GetButton(InputButton::Run)) return runSpeed;
  return walkSpeed;
}

void FirstPersonController::FixedUpdate() {
  const float dt = engine::Time::fixedDeltaTime();
  const float speed = GetInput();
  last_speed_ = speed;
  const float y = glm::radians(yaw);
  const glm::vec3 fwd(std::sin(y), 0, std::cos(y)), right(std::cos(y), 0, -std::sin(y));
  moveDirection = fwd * axes_.y + right * axes_.x;
  if (isFlying || isInWater) {
    StepMovement(moveDirection, speed, dt);
    return;
  }
  // The ground branch.
  const float moving = glm::length(moveDirection);
  if (isGrounded && moving > 0) {
    // Counts metres walked: at 4.4 m/s a step interval of 2.2 passes every half second, with one
    // full swing of the bob and one footstep.
    stepCycle += speed * moving * dt;
    bob_ = std::sin(stepCycle * 2 * 3.14159265f / stepInterval) * bobAmount;
    if (stepCycle - last_step_ >= stepInterval) {
      last_step_ = stepCycle;
      PlaySound(footstepSound);
    }
  } else {
    bob_ *= 0.8f;
  }
  OnGroundMovementStep();
  StepMovement(moveDirection, speed, dt);
}

Ray FirstPersonController::GetAimRay() const {
  VoxelCamera* cam = camera_.Get();
  if (!cam) return {cameraPosition(), cameraForward()};
  InputController* in = input();
  if ((freeMode || isSwitching()) && in) return cam->ScreenPointToRay(in->screenPos);
  return cam->ViewportPointToRay({0.5f, 0.5f});
}

void FirstPersonController::UpdateCrosshair() {
  const Ray ray = GetAimRay();
  VoxelHitInfo hit;
  bool onBlock = false;
  // Plants are looked through: a tuft in front of a block never takes the
  // tap or the hit meant for the block.
  if (VoxelWorld* w = world())
    onBlock = w->RayCast(ray.origin, ray.direction, crosshairMaxDistance, hit, RayFilter::IgnorePlants);
  else if (const VoxelQuery* q = worldQuery())
    onBlock = voxel::RayCast(*q, ray.origin, ray.direction, crosshairMaxDistance, hit, RayFilter::IgnorePlants);
  crosshairOnBlock = onBlock;
  // Keeps the last block met when the ray meets none, so crosshairOnBlock must be checked before
  // this is read.
  if (onBlock) crosshairHitInfo = hit;
  // Items are sought only as far as the block met, so one behind it cannot be picked up.
  ItemObject* item = ItemObject::UnderRay(ray, onBlock ? hit.distance : crosshairMaxDistance);
  crosshairOnItem = item;
}

bool FirstPersonController::HitWithDamage(int damage, VoxelHitInfo& hit) {
  // Set before the cast, so a miss uses up the hit delay too.
  lastHitButtonPressed = engine::Time::time();
  VoxelCamera* cam = camera_.Get();
  InputController* in = input();
  Ray ray{cameraPosition(), cameraForward()};
  if (cam) ray = freeMode && in ? cam->ScreenPointToRay(in->screenPos) : cam->ViewportPointToRay({0.5f, 0.5f});
  if (VoxelPlayer* player = VoxelPlayer::Instance())
    if (InventoryItem* held = player->GetSelectedItem(); held && held->item) PlaySound(held->item->useSound);
  // Only the cast gets longer with HitReach: if it gives 20, a voxel at 12 is still refused by the
  // default IsWithinHitReach, so a game overrides both.
  const float reach = std::max(hitRange, HitReach());
  constexpr RayFilter filter = RayFilter::IgnoreWater | RayFilter::IgnorePlants;
  if (VoxelWorld* w = world()) {
    if (!w->RayCast(ray.origin, ray.direction, reach, hit, filter) || !IsWithinHitReach(hit)) return false;
    w->VoxelDamage(hit, damage);
    return true;
  }
  const VoxelQuery* q = worldQuery();
  return q && voxel::RayCast(*q, ray.origin, ray.direction, reach, hit, filter) && IsWithinHitReach(hit);
}

void FirstPersonController::DoHit(int damage) {
  VoxelHitInfo hit;
  if (HitWithDamage(damage, hit)) OnVoxelHit(hit);
}

bool FirstPersonController::PickUp(ItemObject* item) {
  VoxelPlayer* player = VoxelPlayer::Instance();
  if (!item || !player || !item->item.item) return false;
  player->AddInventoryItem(item->item.item, item->item.quantity);
  PlaySound(item->item.item->pickupSound);
  engine::Destroy(item->gameObject());
  // Dropped now and not at the next crosshair update, so a build press later in this frame is not
  // held back by the item.
  crosshairOnItem.Reset();
  return true;
}

void FirstPersonController::DoBuild(glm::vec3 camPos, glm::vec3 forward, glm::vec3 /*hintedPlacePos*/, int modelItems) {
  VoxelPlayer* player = VoxelPlayer::Instance();
  VoxelWorld* w = world();
  if (!player || !player->HasValidSelection() || !w) return;
  const InventoryItem* item = player->GetSelectedItem();
  if (modelItems >= 0) item = player->ModelItem(modelItems);
  if (!item || !item->item) return;
  const InventoryItem held = *item;  // consuming may remove the entry
  const bool unlimited = w->settings.unlimitedBuilding;
  switch (held.item->category) {
    case ItemCategory::Voxel: {
      const VoxelDefinition* type = held.item->voxelType;
      if (!crosshairOnBlock || !type) return;
      // The cell in front of the face: centre (2.5, 0.5, 2.5) with normal (0, 1, 0) gives (2.5,
      // 1.5, 2.5).
      const glm::vec3 pos = crosshairHitInfo.voxelCenter + crosshairHitInfo.normal;
      const int r = type->placeFacingPlayer ? FacingRotation(forward) : 0;
      // Tested before anything is consumed, so a refused placement costs no item.
      if (w->VoxelOverlaps(pos, type, r)) {
        PlaySound(cancelSound);
        return;
      }
      if (!unlimited) player->ConsumeItem();
      w->VoxelPlace(pos, type, true, type->tintColor, std::min(held.quantity, 1.0f), r);
      const glm::vec3 d = camPos - pos;
      // A block placed within half a unit of the camera (0.25 is the square) would enclose the
      // view, so the body moves one cell along the normal.
      if (glm::dot(d, d) < 0.25f) MoveBy(crosshairHitInfo.normal);
      return;
    }
    case ItemCategory::Torch:
      // The order matters: a torch is consumed only once it was attached.
      if (crosshairOnBlock && w->TorchAttach(crosshairHitInfo, true) && !unlimited) player->ConsumeItem();
      return;
    case ItemCategory::Model: {
      if (!crosshairOnBlock || !held.item->model) return;
      // ModelPlace is given degrees, 270 for a facing of 3, where VoxelPlace takes the quarter
      // turns.
      const int rotation = 90 * FacingRotation(forward);
      w->ModelPlace(crosshairHitInfo.voxelCenter + crosshairHitInfo.normal, held.item->model, rotation);
      return;
    }
    case ItemCategory::General:
      w->ItemThrow(camPos + forward * 0.6f, forward, throwSpeed, held);
      if (!unlimited) player->ConsumeItem();
      return;
  }
}

}  // namespace voxel
