#pragma once
// VoxelPlaceholder: the companion object the world makes for one voxel when it
// needs more than its cell: its damage and the damage indicator, the instance
// of a voxel drawn as its own model, and the body of a voxel made dynamic.
// The world creates, finds and destroys placeholders; game code reaches them
// through the world.
#include <optional>
#include <vector>

#include "engine/component.h"
#include "voxel/chunk.h"
#include "voxel/mesh_renderer.h"
#include "voxel/simple_body.h"

namespace voxel {

struct Bounds {
  glm::vec3 center{0};
  glm::vec3 size{0};
};

class VoxelPlaceholder : public engine::Component {
 public:
  int resistancePointsLeft = 0;
  engine::Ref<VoxelMeshRenderer> damageIndicator;
  Chunk* chunk = nullptr;
  int voxelIndex = -1;
  engine::Ref<engine::GameObject> modelTemplate;
  engine::Ref<engine::GameObject> modelInstance;
  Bounds bounds;
  std::shared_ptr<const ChunkMesh> modelMeshFilter;
  std::vector<Color32> originalMeshColors32;
  std::optional<std::vector<engine::Ref<VoxelMeshRenderer>>> modelMeshRenderers;
  engine::Ref<SimpleBody> rb;
  Color32 lastMivTintColor{255, 255, 255, 15};
  float recoveryTime = 0;

  // The voxel a dynamic placeholder carries while its cell is empty.
  Voxel dynamicVoxel;

  VoxelMeshRenderer* modelMeshRenderer() const;
  std::shared_ptr<Material> damageIndicatorMaterial();

  void StartHealthRecovery(Chunk* chunk, int voxelIndex, float damageDuration);
  void Recover();
  void SetCancelDynamic(float delay);
  void CancelDynamic();
  void ToggleRenderers(bool enabled);

 private:
  engine::Routine Consolidate();
  std::shared_ptr<Material> _damageIndicatorMaterial;
};

}  // namespace voxel
