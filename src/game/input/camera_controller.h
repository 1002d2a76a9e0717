#pragma once
// CameraController: orbits the object it sits on (a camera, as a rule) around
// `target` on a horizontal circle. Idle, it turns by 0.035 degrees every
// frame (not scaled by frame time); a one-finger horizontal drag turns it by
// hand instead. Only the first touch counts, and a drag that starts on an
// interface element is left to the interface.
//
// A drag ends only when the first touch ends or is cancelled: a frame with no
// touch at all keeps it going. `target` must be set in the scene.
#include <glm/glm.hpp>

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class Transform;
}

namespace tombeck {

class CameraController : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  float speed_ = 2.0f;  // degrees per pixel of horizontal movement per second of frame time

  bool isDragging() const { return isRotate; }

  static constexpr float kIdleDegreesPerFrame = 0.035f;

 protected:
  void Start() override;
  void Update() override;

 private:
  void RotateCamera();

  engine::Transform* _thisTrans = nullptr;
  bool isRotate = false;
  glm::vec2 previousPos{0};
};

}  // namespace tombeck
