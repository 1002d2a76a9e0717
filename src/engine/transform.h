#pragma once
// Transform: position, rotation and scale relative to the parent.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

#include "engine/component.h"

namespace engine {

class Transform : public Component {
 public:
  Transform* parent() const { return parent_; }
  // Keeps the local values (the world pose changes with the new parent).
  void SetParent(Transform* parent);
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetAsLastSibling();

  glm::vec3 localPosition() const { return local_position_; }
  glm::quat localRotation() const { return local_rotation_; }
  glm::vec3 localScale() const { return local_scale_; }
  void SetLocalPosition(glm::vec3 p) { local_position_ = p; }
  void SetLocalRotation(glm::quat r) { local_rotation_ = r; }
  void SetLocalScale(glm::vec3 s) { local_scale_ = s; }
  // Euler angles in degrees (x pitch, y yaw, z roll), applied Z, X, Y as usual for cameras.
  void SetLocalEulerAngles(glm::vec3 degrees);
  glm::vec3 localEulerAngles() const;

  glm::vec3 position() const;
  glm::quat rotation() const;
  void SetPosition(glm::vec3 world);
  void SetRotation(glm::quat world);
  void SetEulerAngles(glm::vec3 degrees);
  glm::vec3 eulerAngles() const;

  glm::vec3 forward() const { return rotation() * glm::vec3(0, 0, 1); }
  glm::vec3 right() const { return rotation() * glm::vec3(1, 0, 0); }
  glm::vec3 up() const { return rotation() * glm::vec3(0, 1, 0); }

  glm::mat4 localToWorldMatrix() const;

 private:
  friend class GameObject;
  friend class Engine;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  glm::vec3 local_position_{0};
  glm::quat local_rotation_{1, 0, 0, 0};
  glm::vec3 local_scale_{1};
};

glm::quat EulerDegrees(glm::vec3 degrees);

}  // namespace engine
