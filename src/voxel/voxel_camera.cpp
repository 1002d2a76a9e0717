/*
 * Converts between world, viewport and screen space using the transform's pose and the tangent of
 * half the vertical field of view. Camera space here has +z forward, and only viewMatrix flips it
 * to the -z that glm's projection expects. The screen functions scale pixels and delegate to the
 * viewport ones. Nothing is cached, so a change to the transform or the lens fields shows in the
 * next call.
 */
#include "voxel/voxel_camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/engine.h"
#include "engine/transform.h"

namespace voxel {

VoxelCamera* VoxelCamera::Main() {
  for (VoxelCamera* c : engine::Engine::Instance().FindObjectsOfType<VoxelCamera>())
    if (c->isMain && c->isEnabled()) return c;
  return nullptr;
}

float VoxelCamera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  const int w = engine::Screen::width(), h = engine::Screen::height();
  // A zero-height screen gives a square aspect instead of a division by zero.
  return h > 0 ? static_cast<float>(w) / static_cast<float>(h) : 1.0f;
}

glm::vec3 VoxelCamera::position() const { return transform()->position(); }
glm::vec3 VoxelCamera::forward() const { return transform()->forward(); }

Ray VoxelCamera::ViewportPointToRay(glm::vec2 vp) const {
  const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  const glm::vec2 ndc = vp * 2.0f - 1.0f;
  const glm::quat r = transform()->rotation();
  // A point on the plane one unit ahead. With a field of view of 60 (t about 0.577) and aspect 2,
  // viewport (1, 0.5) gives (1.155, 0, 1).
  const glm::vec3 local(ndc.x * t * aspect(), ndc.y * t, 1.0f);
  Ray ray;
  // Because local.z is exactly 1, scaling by nearClipPlane lands on the near plane; normalizing
  // first would fall short of it away from the centre.
  ray.origin = position() + r * (local * nearClipPlane);
  ray.direction = glm::normalize(r * local);
  return ray;
}

Ray VoxelCamera::ScreenPointToRay(glm::vec3 screen) const {
  const float w = static_cast<float>(engine::Screen::width()), h = static_cast<float>(engine::Screen::height());
  // A screen without size maps to the middle of the view.
  return ViewportPointToRay({w > 0 ? screen.x / w : 0.5f, h > 0 ? screen.y / h : 0.5f});
}

glm::vec3 VoxelCamera::WorldToViewportPoint(glm::vec3 world) const {
  const glm::vec3 local = glm::inverse(transform()->rotation()) * (world - position());
  const float t = std::tan(glm::radians(fieldOfView) * 0.5f);
  // A point level with the camera has no projection, so the centre with depth 0 stands in for it.
  if (local.z == 0) return {0.5f, 0.5f, 0};
  // Behind the camera the negative depth mirrors x and y, and such a point can still land within
  // 0..1, so callers must check the returned z as well.
  const float x = local.x / (local.z * t * aspect()), y = local.y / (local.z * t);
  return {x * 0.5f + 0.5f, y * 0.5f + 0.5f, local.z};
}

glm::vec3 VoxelCamera::WorldToScreenPoint(glm::vec3 world) const {
  const glm::vec3 vp = WorldToViewportPoint(world);
  return {vp.x * static_cast<float>(engine::Screen::width()), vp.y * static_cast<float>(engine::Screen::height()),
          vp.z};
}

bool VoxelCamera::IsInView(glm::vec3 lo, glm::vec3 hi) const {
  // Box against the frustum's planes, in camera space: the box is outside
  // when all eight corners lie beyond one plane.
  const glm::quat inv = glm::inverse(transform()->rotation());
  const glm::vec3 p = position();
  const float ty = std::tan(glm::radians(fieldOfView) * 0.5f), tx = ty * aspect();
  glm::vec3 corners[8];
  // The bits of i pick the low or high side per axis: i = 5 takes hi.x, lo.y, hi.z.
  for (int i = 0; i < 8; ++i)
    corners[i] = inv * (glm::vec3(i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z) - p);
  auto allOutside = [&](auto outside) {
    for (const auto& c : corners)
      if (!outside(c)) return false;
    return true;
  };
  if (allOutside([&](glm::vec3 c) { return c.z < nearClipPlane; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.z > farClipPlane; })) return false;
  // The side planes widen with depth: at z = 10 and tx = 1, a corner is beyond the right plane
  // when x exceeds 10.
  if (allOutside([&](glm::vec3 c) { return c.x > c.z * tx; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.x < -c.z * tx; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.y > c.z * ty; })) return false;
  if (allOutside([&](glm::vec3 c) { return c.y < -c.z * ty; })) return false;
  // No single plane excludes the box. A large box near a frustum edge can reach this point without
  // truly overlapping, so true means "possibly visible".
  return true;
}

glm::mat4 VoxelCamera::viewMatrix() const {
  const glm::quat r = transform()->rotation();
  const glm::vec3 right = r * glm::vec3(1, 0, 0), up = r * glm::vec3(0, 1, 0), fwd = r * glm::vec3(0, 0, 1);
  const glm::vec3 p = position();
  glm::mat4 m(1);
  for (int i = 0; i < 3; ++i) {
    // glm indexes column first, so this writes the camera axes as rows, which is the inverse of
    // the rotation.
    m[i][0] = right[i];
    m[i][1] = up[i];
    m[i][2] = -fwd[i];
  }
  // Moves the camera to the origin. The forward term is positive because its row is already
  // negated: an unrotated camera at z = -5 maps the world origin to z = -5, five units ahead.
  m[3][0] = -glm::dot(right, p);
  m[3][1] = -glm::dot(up, p);
  m[3][2] = glm::dot(fwd, p);
  return m;
}

glm::mat4 VoxelCamera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView), aspect(), nearClipPlane, farClipPlane);
}

}  // namespace voxel
