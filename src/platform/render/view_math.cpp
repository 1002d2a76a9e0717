#include "platform/render/view_math.h"

#include <cmath>

namespace platform {

Frustum::Frustum(const glm::mat4& m) {
  // Gribb–Hartmann: rows of the matrix combined; glm is column-major.
  const glm::vec4 row0(m[0][0], m[1][0], m[2][0], m[3][0]);
  const glm::vec4 row1(m[0][1], m[1][1], m[2][1], m[3][1]);
  const glm::vec4 row2(m[0][2], m[1][2], m[2][2], m[3][2]);
  const glm::vec4 row3(m[0][3], m[1][3], m[2][3], m[3][3]);
  planes_ = {row3 + row0, row3 - row0, row3 + row1, row3 - row1, row3 + row2, row3 - row2};
}

bool Frustum::Intersects(glm::vec3 lo, glm::vec3 hi) const {
  for (const glm::vec4& p : planes_) {
    // The box corner farthest along the plane normal.
    const glm::vec3 v(p.x >= 0 ? hi.x : lo.x, p.y >= 0 ? hi.y : lo.y, p.z >= 0 ? hi.z : lo.z);
    if (p.x * v.x + p.y * v.y + p.z * v.z + p.w < 0) return false;
  }
  return true;
}

bool WorldCcwStaysCcw(const glm::mat4& vp) {
  const glm::mat4 inv = glm::inverse(vp);
  auto unproject = [&](glm::vec3 ndc) {
    const glm::vec4 p = inv * glm::vec4(ndc, 1);
    return glm::vec3(p) / p.w;
  };
  // A small triangle in front of the eye whose world-space normal points back
  // at the eye: seen from outside, it winds counter-clockwise by construction.
  const glm::vec3 near_c = unproject({0, 0, -1});
  const glm::vec3 far_c = unproject({0, 0, 0.5f});
  const glm::vec3 forward = glm::normalize(far_c - near_c);
  const glm::vec3 helper = std::abs(forward.y) < 0.9f ? glm::vec3(0, 1, 0) : glm::vec3(1, 0, 0);
  const glm::vec3 up = glm::normalize(helper - forward * glm::dot(helper, forward));
  const glm::vec3 right = glm::cross(forward, up);  // right × up = -forward: faces the eye
  const glm::vec3 p0 = glm::mix(near_c, far_c, 0.01f);
  const float s = glm::length(far_c - near_c) * 0.001f;
  const glm::vec3 tri[3] = {p0, p0 + right * s, p0 + up * s};
  glm::vec2 screen[3];
  for (int i = 0; i < 3; ++i) {
    const glm::vec4 c = vp * glm::vec4(tri[i], 1);
    screen[i] = glm::vec2(c) / c.w;
  }
  const glm::vec2 a = screen[1] - screen[0], b = screen[2] - screen[0];
  return a.x * b.y - a.y * b.x > 0;
}

glm::vec3 EyeOf(const glm::mat4& view) { return glm::vec3(glm::inverse(view)[3]); }

}  // namespace platform
