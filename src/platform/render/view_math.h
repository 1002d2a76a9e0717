#pragma once
// Camera maths the renderer needs and tests can check without a GL context.
#include <array>

#include <glm/glm.hpp>

namespace platform {

// The six planes of a view-projection's frustum (inside: dot(n, p) + d >= 0).
class Frustum {
 public:
  explicit Frustum(const glm::mat4& view_projection);
  // False only when the box lies wholly outside one plane (conservative).
  bool Intersects(glm::vec3 box_min, glm::vec3 box_max) const;

 private:
  std::array<glm::vec4, 6> planes_;
};

// Whether faces wound counter-clockwise as seen from outside in world space
// (the voxel meshes' convention) end up counter-clockwise on screen. A mirroring
// view matrix (a camera that looks along +z with +x right) turns them clockwise;
// the renderer asks this every frame instead of assuming a handedness.
bool WorldCcwStaysCcw(const glm::mat4& view_projection);

// The eye position, in world space, of a view matrix.
glm::vec3 EyeOf(const glm::mat4& view);

}  // namespace platform
