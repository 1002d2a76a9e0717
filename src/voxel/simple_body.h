#pragma once
// A falling box for loose blocks and thrown items: gravity, a little drag,
// and collision with the voxels of the world it was given. Moves its object.
#include <glm/glm.hpp>

#include "engine/component.h"
#include "voxel/voxel_query.h"

namespace voxel {

class SimpleBody : public engine::Component {
 public:
  const VoxelQuery* world = nullptr;
  glm::vec3 velocity{0};
  glm::vec3 halfSize{0.5f};
  float gravity = -20;
  float bounce = 0.2f;  // share of the speed kept when hitting something
  bool grounded = false;

 protected:
  void FixedUpdate() override;
};

}  // namespace voxel
