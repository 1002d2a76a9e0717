/*
 * Turns each frame's touches into press, click and drag calls on widgets. A beginning touch is
 * raycast once, and the press and drag handlers found at or above the hit are kept per finger
 * until it ends, wherever it moves. A drag taken over by a different widget releases the press,
 * which rules out a click. Handlers are held as Ref and looked up again before use, since a
 * callback may destroy them.
 */
#include "engine/ui/ui_event_system.h"

#include <glm/geometric.hpp>

#include "engine/engine.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/transform.h"
#include "engine/ui/ui_tree.h"

namespace engine {
namespace {

// The handler at or above `start` that `wants`; nullptr when there is none.
template <class Pred>
Component* FindHandler(GameObject* start, Pred wants) {
  // The nearest object wins, so a button inside a scroll list takes the press while the search for
  // a drag handler climbs on to the list. Disabled handlers are passed over.
  for (GameObject* o = start; o;) {
    for (const auto& c : o->components()) {
      auto* handler = dynamic_cast<PointerHandler*>(c.get());
      if (handler && c->isActiveAndEnabled() && wants(*handler)) return c.get();
    }
    Transform* parent = o->transform()->parent();
    o = parent ? parent->gameObject() : nullptr;
  }
  return nullptr;
}

Component* PressHandlerAt(GameObject* hit) {
  return FindHandler(hit, [](const PointerHandler& h) { return h.HandlesPress(); });
}

PointerHandler* AsHandler(const Ref<Component>& ref) { return dynamic_cast<PointerHandler*>(ref.Get()); }

// Stateless on purpose: the engine keeps the query across engines and scenes,
// so it looks the event system up each time instead of holding one.
bool PointerOverQuery(int finger_id) {
  if (!Engine::HasCurrent()) return false;
  for (UIEventSystem* es : Engine::Instance().FindObjectsOfType<UIEventSystem>())
    if (es->isActiveAndEnabled()) return es->IsPointerOverUI(finger_id);
  return false;
}

}  // namespace

bool UIEventSystem::IsPointerOverUI(int finger_id) const {
  for (const Touch& t : Input::touches())
    if (t.fingerId == finger_id) return RaycastTop(t.position) != nullptr;
  return false;
}

void UIEventSystem::OnEnable() { EventSystem::SetPointerOverQuery(&PointerOverQuery); }

void UIEventSystem::OnDisable() {
  // Fingers down now are forgotten: no click can complete across a disable.
  for (auto& [id, p] : pointers_)
    if (PointerHandler* h = AsHandler(p.press)) h->OnPointerUp(p.data);
  pointers_.clear();
}

void UIEventSystem::Update() {
  for (const Touch& t : Input::touches()) Process(t);
}

void UIEventSystem::Process(const Touch& touch) {
  switch (touch.phase) {
    case TouchPhase::Began:
      Begin(touch);
      break;
    case TouchPhase::Moved:
    case TouchPhase::Stationary:
      // A finger with no entry, such as one already down when the system was enabled, is ignored
      // until it begins again.
      if (auto it = pointers_.find(touch.fingerId); it != pointers_.end()) Move(it->second, touch);
      break;
    case TouchPhase::Ended:
      End(touch.fingerId, touch, false);
      break;
    case TouchPhase::Canceled:
      End(touch.fingerId, touch, true);
      break;
  }
}

void UIEventSystem::Begin(const Touch& touch) {
  // A repeated begin for a tracked finger closes the old press as cancelled, so its handler gets
  // the pointer-up but no click.
  if (pointers_.count(touch.fingerId)) End(touch.fingerId, touch, true);
  Pointer p;
  p.data.fingerId = touch.fingerId;
  p.data.position = p.data.pressPosition = touch.position;
  p.data.pressRaycast = RaycastTop(touch.position);
  p.press = PressHandlerAt(p.data.pressRaycast);
  p.drag = FindHandler(p.data.pressRaycast, [](const PointerHandler& h) { return h.HandlesDrag(); });
  // Stored before the callback, so IsTracking is already true inside OnPointerDown.
  Pointer& stored = pointers_[touch.fingerId] = p;
  if (PointerHandler* h = AsHandler(stored.press)) h->OnPointerDown(stored.data);
}

void UIEventSystem::Move(Pointer& p, const Touch& touch) {
  p.data.position = touch.position;
  p.data.delta = touch.deltaPosition;
  PointerHandler* drag = AsHandler(p.drag);
  if (!drag || touch.deltaPosition == glm::vec2(0)) return;
  if (!p.dragging) {
    // Measured from the press position, not per frame: with a threshold of 10, steps of 4 pixels
    // in one direction start the drag on the third, at 12. Once dragging, the distance no longer
    // matters.
    const bool far_enough = glm::distance(touch.position, p.data.pressPosition) >= pixelDragThreshold;
    if (drag->UsesDragThreshold() && !far_enough) return;
    p.dragging = true;
    drag->OnBeginDrag(p.data);
    // A drag that another widget takes over ends the press without a click.
    if (p.press && p.press != p.drag) {
      if (PointerHandler* press = AsHandler(p.press)) press->OnPointerUp(p.data);
      p.press.Reset();
    }
  }
  drag = AsHandler(p.drag);  // the begin-drag handler may have destroyed it
  if (drag) drag->OnDrag(p.data);
}

void UIEventSystem::End(int finger_id, const Touch& touch, bool cancelled) {
  auto it = pointers_.find(finger_id);
  if (it == pointers_.end()) return;
  // Copied and erased before any callback, so a handler that disables this system cannot find the
  // pointer again or receive a second pointer-up.
  Pointer p = it->second;
  pointers_.erase(it);
  p.data.position = touch.position;
  p.data.delta = touch.deltaPosition;
  if (PointerHandler* press = AsHandler(p.press)) {
    press->OnPointerUp(p.data);
    // Handlers are compared rather than hit objects, so pressing one child and releasing over
    // another still clicks their shared parent.
    if (!cancelled && PressHandlerAt(RaycastTop(touch.position)) == p.press.Get()) press->OnPointerClick(p.data);
  }
  if (p.dragging)
    if (PointerHandler* drag = AsHandler(p.drag)) drag->OnEndDrag(p.data);
}

}  // namespace engine
