/*
 * Turns an object around a target each frame, by a fixed idle step or by a finger drag. Update
 * lets RotateCamera settle isRotate first, so the frame that starts a drag has no idle turn and
 * the frame that ends one already has it again.
 */
#include "game/input/camera_controller.h"

#include <cmath>
#include <stdexcept>

#include "engine/engine.h"
#include "engine/event_system.h"
#include "engine/input.h"
#include "engine/transform.h"
#include "game/input/rotate_around.h"

namespace tombeck {

void CameraController::Start() { _thisTrans = transform(); }

void CameraController::Update() {
  if (!_thisTrans) return;
  // A scene without a target is a wiring mistake: say so instead of crashing the frame.
  if (!target) throw std::logic_error("CameraController on '" + name() + "': target is not set");
  RotateCamera();
  if (!isRotate) RotateAround(*_thisTrans, target->position(), {0, 1, 0}, kIdleDegreesPerFrame);
}

void CameraController::RotateCamera() {
  if (engine::Input::touchCount() == 0) return;
  const engine::Touch touch = engine::Input::GetTouch(0);
  if (!isRotate) {
    if (touch.phase != engine::TouchPhase::Began) return;
    if (engine::EventSystem::IsPointerOverGameObject(touch.fingerId)) return;
    isRotate = true;
    previousPos = touch.position;
    return;
  }
  switch (touch.phase) {
    case engine::TouchPhase::Moved: {
      const float dx = touch.deltaPosition.x;
      // The angle is unsigned and the axis carries the direction. At speed 2 and a 0.02 second
      // frame, 10 pixels turn the object by 10 * 0.02 * 2 = 0.4 degrees; a purely vertical move
      // gives 0.
      const float angle = std::abs(dx) * engine::Time::deltaTime() * speed_;
      const glm::vec3 axis = dx > 0 ? glm::vec3(0, 1, 0) : glm::vec3(0, -1, 0);
      RotateAround(*_thisTrans, target->position(), axis, angle);
      break;
    }
    case engine::TouchPhase::Ended:
    case engine::TouchPhase::Canceled:
      isRotate = false;
      break;
    case engine::TouchPhase::Began:
    case engine::TouchPhase::Stationary:
      break;
  }
}

}  // namespace tombeck
