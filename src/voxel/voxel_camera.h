#pragma once
// The main camera: a perspective view from its object's transform, looking
// along the transform's forward (+z) with +x to the right and +y up.
// Screen points are pixels with the origin at the bottom-left, as touches are;
// viewport points run 0..1 across the view.
#include <glm/glm.hpp>

#include "engine/component.h"

namespace voxel {

struct Ray {
  glm::vec3 origin{0};
  glm::vec3 direction{0, 0, 1};  // unit length
  glm::vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

class VoxelCamera : public engine::Component {
 public:
  float fieldOfView = 60;  // vertical, degrees
  float nearClipPlane = 0.1f;
  float farClipPlane = 500;
  float aspectOverride = 0;  // 0: the screen's width / height
  bool isMain = true;

  // The first active main camera, or nullptr.
  static VoxelCamera* Main();

  float aspect() const;
  glm::vec3 position() const;
  glm::vec3 forward() const;

  // The ray from the near plane through a screen point (pixels; z ignored).
  Ray ScreenPointToRay(glm::vec3 screen) const;
  Ray ViewportPointToRay(glm::vec2 viewport) const;
  // x, y in 0..1 across the view, z the depth along the camera's forward in
  // world units (negative behind the camera).
  glm::vec3 WorldToViewportPoint(glm::vec3 world) const;
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  // An axis-aligned box at least partly inside the view frustum.
  bool IsInView(glm::vec3 min, glm::vec3 max) const;

  // For a renderer: the view matrix maps (right, up, forward) to (x, y, -z),
  // mirroring the world (see mesh.h for the winding that follows).
  glm::mat4 viewMatrix() const;
  glm::mat4 projectionMatrix() const;
};

}  // namespace voxel
