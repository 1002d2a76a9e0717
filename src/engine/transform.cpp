/*
 * Keeps each pose relative to its parent and works out the world pose on demand by recursing up
 * the parents. Nothing is cached, so a moved ancestor shows in the next read. World setters go the
 * other way, through the inverse of the parent's pose, and store only local values. SetParent
 * keeps parent_ and the parent's children_ list in step.
 */
#include "engine/transform.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

glm::quat EulerDegrees(glm::vec3 d) {
  const glm::vec3 r = glm::radians(d);
  // Roll, then pitch, then yaw: yaw turns about world up, pitch about the turned right axis.
  return glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
         glm::angleAxis(r.z, glm::vec3(0, 0, 1));
}

namespace {
glm::vec3 ToEuler(glm::quat q) {
  // Inverse of EulerDegrees (yaw Y, pitch X, roll Z), in degrees 0..360.
  const glm::mat3 m = glm::mat3_cast(q);
  // Column 2, row 1 of yaw * pitch * roll is -sin(pitch). Rounding can push it just past 1, where
  // asin would give NaN, hence the clamp.
  float pitch = std::asin(std::clamp(-m[2][1], -1.0f, 1.0f));
  float yaw, roll;
  if (std::abs(m[2][1]) < 0.9999f) {
    // Both arguments of each atan2 carry the factor cos(pitch), which is positive here and
    // cancels.
    yaw = std::atan2(m[2][0], m[2][2]);
    roll = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near 90 degrees of pitch, yaw and roll turn about the same axis and cannot be told apart, so
    // the whole turn is given to yaw.
    yaw = std::atan2(-m[0][2], m[0][0]);
    roll = 0;
  }
  glm::vec3 deg = glm::degrees(glm::vec3(pitch, yaw, roll));
  for (int i = 0; i < 3; ++i)
    if (deg[i] < 0) deg[i] += 360.0f;
  return deg;
}
}  // namespace

void Transform::SetParent(Transform* parent) {
  if (parent == parent_) return;
  GameObject* go = gameObject();
  // Must be read before parent_ changes, so that PropagateActivation can be told the state under
  // the old parent.
  const bool was = go->activeInHierarchy();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = parent;
  if (parent_) parent_->children_.push_back(this);
  go->PropagateActivation(was);
}

int Transform::GetSiblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return static_cast<int>(std::find(s.begin(), s.end(), this) - s.begin());
}

void Transform::SetAsLastSibling() {
  if (!parent_) return;
  auto& s = parent_->children_;
  s.erase(std::remove(s.begin(), s.end(), this), s.end());
  s.push_back(this);
}

void Transform::SetLocalEulerAngles(glm::vec3 degrees) { local_rotation_ = EulerDegrees(degrees); }
// The angles may differ from those set while meaning the same rotation: (120, 0, 0) reads back as
// (60, 180, 180).
glm::vec3 Transform::localEulerAngles() const { return ToEuler(local_rotation_); }

glm::mat4 Transform::localToWorldMatrix() const {
  // The rightmost factor acts first: a point is scaled, then rotated, then moved, and only then
  // taken through the parent.
  glm::mat4 local = glm::translate(glm::mat4(1), local_position_) * glm::mat4_cast(local_rotation_) *
                    glm::scale(glm::mat4(1), local_scale_);
  return parent_ ? parent_->localToWorldMatrix() * local : local;
}

glm::vec3 Transform::position() const {
  return parent_ ? glm::vec3(parent_->localToWorldMatrix() * glm::vec4(local_position_, 1)) : local_position_;
}

glm::quat Transform::rotation() const { return parent_ ? parent_->rotation() * local_rotation_ : local_rotation_; }

void Transform::SetPosition(glm::vec3 world) {
  // Needs an invertible parent matrix, so no ancestor may have a zero scale on an axis.
  local_position_ = parent_ ? glm::vec3(glm::inverse(parent_->localToWorldMatrix()) * glm::vec4(world, 1)) : world;
}

void Transform::SetRotation(glm::quat world) {
  local_rotation_ = parent_ ? glm::inverse(parent_->rotation()) * world : world;
}

void Transform::SetEulerAngles(glm::vec3 degrees) { SetRotation(EulerDegrees(degrees)); }
glm::vec3 Transform::eulerAngles() const { return ToEuler(rotation()); }

}  // namespace engine
