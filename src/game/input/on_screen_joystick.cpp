/*
 * Turns one finger's position, or the keyboard axes when no finger holds the stick, into a
 * movement vector of length at most 1. The public readers call Refresh first, which releases,
 * follows or claims a finger once per frame; Value then picks the source and the axis getters snap
 * it if asked. Follow and PlaceKnob keep the drawn knob in step with the input.
 */
#include "game/input/on_screen_joystick.h"

#include <algorithm>
#include <cmath>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/input.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tree.h"

namespace tombeck {
namespace {

// Only shortens: (1, 1) becomes about (0.71, 0.71), while shorter vectors, zero included, pass
// unchanged and are never divided.
glm::vec2 ClampLength(glm::vec2 v) {
  const float len = glm::length(v);
  return len > 1 ? v / len : v;
}

// sin(22.5°): below this share of the input's length an axis is "the other
// axis's direction" and snaps to 0.
constexpr float kSnapShare = 0.38268343f;

// For (0.9, 0.3) the length is about 0.95 and the threshold 0.36, so x reads 1 and y reads 0. The
// test for 0 covers a centred stick, where the threshold is also 0 and the comparison alone would
// let -1 through.
float Snap(float axis, float length) {
  if (std::abs(axis) < kSnapShare * length || axis == 0) return 0;
  return axis > 0 ? 1.0f : -1.0f;
}

// Climbs the parents from object; a null object, meaning nothing was hit, gives false.
bool IsAtOrBelow(const engine::GameObject* object, const engine::GameObject* root) {
  for (const engine::GameObject* o = object; o;) {
    if (o == root) return true;
    engine::Transform* parent = o->transform()->parent();
    o = parent ? parent->gameObject() : nullptr;
  }
  return false;
}

}  // namespace

glm::vec2 OnScreenJoystick::Value() const {
  if (!isActiveAndEnabled()) return glm::vec2(0);  // a hidden stick moves nobody, keys included
  return finger_ >= 0 ? input_ : keys_;
}

float OnScreenJoystick::Horizontal() {
  Refresh();
  const glm::vec2 v = Value();
  return snapX ? Snap(v.x, glm::length(v)) : v.x;
}

float OnScreenJoystick::Vertical() {
  Refresh();
  const glm::vec2 v = Value();
  return snapY ? Snap(v.y, glm::length(v)) : v.y;
}

int OnScreenJoystick::fingerId() {
  Refresh();
  return finger_;
}

bool OnScreenJoystick::IsStickFinger(int finger) {
  Refresh();
  // Both fields use -1 for no finger, so a negative id has to be rejected before comparing.
  return finger >= 0 && (finger == finger_ || finger == released_);
}

void OnScreenJoystick::SetKeyAxes(glm::vec2 axes) {
  keys_ = ClampLength(axes);
  if (finger_ < 0) PlaceKnob(keys_);
}

void OnScreenJoystick::Release() {
  // Must be saved before finger_ is cleared, or IsStickFinger could not recognise the finger's
  // last touch.
  if (finger_ >= 0) released_ = finger_;
  finger_ = -1;
  input_ = glm::vec2(0);
  PlaceKnob(keys_);
}

void OnScreenJoystick::Refresh() {
  const long frame = engine::Time::frameCount();
  if (frame == frame_) return;
  frame_ = frame;
  // Forgets the previous frame's release, so an id reused by a new touch is not mistaken for the
  // stick's.
  released_ = -1;
  if (!isActiveAndEnabled()) {
    if (finger_ >= 0) Release();
    return;
  }
  const auto& touches = engine::Input::touches();
  if (finger_ >= 0) {
    auto it =
        std::find_if(touches.begin(), touches.end(), [&](const engine::Touch& t) { return t.fingerId == finger_; });
    // A finger that vanished without an end must not leave the player walking.
    if (it == touches.end() || it->phase == engine::TouchPhase::Ended || it->phase == engine::TouchPhase::Canceled)
      Release();
    else
      Follow(it->position);
  }
  if (finger_ >= 0) return;
  for (const engine::Touch& t : touches) {
    // Only a touch beginning now can claim the stick; a finger that slides onto the base later
    // cannot.
    if (t.phase != engine::TouchPhase::Began || !Owns(t.position)) continue;
    finger_ = t.fingerId;
    Follow(t.position);
    return;
  }
}

bool OnScreenJoystick::Owns(glm::vec2 screen_point) const {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect || !rect->ContainsScreenPoint(screen_point)) return false;
  const engine::GameObject* top = engine::RaycastTop(screen_point);
  if (IsAtOrBelow(top, gameObject())) return true;
  for (const auto& cover : passThrough)
    if (cover && cover.Get() == top) return true;
  return false;
}

void OnScreenJoystick::Follow(glm::vec2 screen_point) {
  auto* rect = GetComponent<engine::RectTransform>();
  if (!rect) return;
  const engine::UiRect screen = rect->ScreenRect();
  // In screen pixels, as the touch is. On a 200 by 200 base with handleRange 1 the radius is 100,
  // so a finger 50 pixels right of centre gives 0.5.
  const float radius = std::min(screen.width(), screen.height()) * 0.5f * handleRange;
  if (radius <= 0) return;
  const glm::vec2 input = ClampLength((screen_point - screen.center()) / radius);
  input_ = glm::length(input) < deadZone ? glm::vec2(0) : input;
  // The knob gets the input from before the dead zone, so it follows small movements that do not
  // yet move the player.
  PlaceKnob(input);
}

void OnScreenJoystick::PlaceKnob(glm::vec2 input) {
  engine::RectTransform* k = knob.Get();
  auto* rect = GetComponent<engine::RectTransform>();
  if (!k || !rect) return;
  // Uses the rect's own size, not its screen size, because anchoredPosition is in interface units.
  const glm::vec2 size = rect->rect().size();
  k->anchoredPosition = input * std::min(size.x, size.y) * 0.5f * handleRange;
}

}  // namespace tombeck
