#pragma once
// DebugPosition: a developer probe. Put in a scene it turns into a small cube
// named "DEBUG" that reports, every frame, what the world holds at its
// position, in the public fields below.
#include <glm/glm.hpp>

#include "engine/component.h"
#include "voxel/voxel_definition.h"

namespace voxel {

class VoxelPlaceholder;

class DebugPosition : public engine::Component {
 public:
  glm::vec3 position{0};
  glm::vec3 chunkPosition{0};
  int py = 0, pz = 0, px = 0;
  int voxelIndex = 0;
  const VoxelDefinition* type = nullptr;
  int hidden = 0;  // never written
  int opaque = 0, hasContent = 0, voxelLight = 0, torchLight = 0;
  bool chunkAboveSurface = false;
  bool chunkHidden = false;  // never written
  bool chunkPopulated = false, chunkRendered = false;
  engine::Ref<engine::GameObject> chunkGameObject;
  engine::Ref<VoxelPlaceholder> placeholder;
  engine::Ref<engine::GameObject> modelInstance;

 protected:
  void Start() override;
  void Update() override;
};

}  // namespace voxel
