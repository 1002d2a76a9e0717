/*
 * Runs the timed parts of a voxel's companion object: restoring its resistance after damage, and
 * returning a dynamic voxel to the world once nobody is looking closely. Both use named invokes
 * that are cancelled before being set again, so the newest request replaces the pending one.
 */
#include "voxel/voxel_placeholder.h"

#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_world.h"

namespace voxel {

VoxelMeshRenderer* VoxelPlaceholder::modelMeshRenderer() const {
  if (!modelMeshRenderers || modelMeshRenderers->empty()) return nullptr;
  return modelMeshRenderers->front().Get();
}

std::shared_ptr<Material> VoxelPlaceholder::damageIndicatorMaterial() {
  // Copies the material on first use, so changing this indicator leaves others that share the
  // original untouched.
  if (!_damageIndicatorMaterial && damageIndicator) {
    auto shared = damageIndicator->sharedMaterial;
    _damageIndicatorMaterial =
        std::make_shared<Material>(shared ? *shared : Material{"DamageIndicator", {0, 0, 0, 0.5f}, true});
    damageIndicator->sharedMaterial = _damageIndicatorMaterial;
  }
  return _damageIndicatorMaterial;
}

void VoxelPlaceholder::StartHealthRecovery(Chunk* c, int index, float damageDuration) {
  chunk = c;
  voxelIndex = index;
  recoveryTime = engine::Time::time() + damageDuration;
  CancelInvoke("Recover");
  // Fires slightly after the deadline so that the time check in Recover passes: a hit at 10 s with
  // a duration of 3 sets 13 and fires around 13.1.
  Invoke("Recover", damageDuration + 0.1f, [this] { Recover(); });
}

void VoxelPlaceholder::Recover() {
  if (engine::Time::time() < recoveryTime) return;
  VoxelWorld* world = VoxelWorld::Instance();
  if (chunk && world && voxelIndex >= 0 && voxelIndex < kChunkVoxels) {
    // Reads the type from the cell now, so a voxel replaced since the hit gets the new type's
    // points.
    if (const VoxelDefinition* type = world->TypeOf(chunk->voxel(voxelIndex)))
      resistancePointsLeft = type->resistancePoints;
  }
  if (damageIndicator) damageIndicator->rendererEnabled = false;
}

void VoxelPlaceholder::SetCancelDynamic(float delay) {
  VoxelWorld* world = VoxelWorld::Instance();
  // The random extra spreads out placeholders scheduled together.
  const float jitter = world ? world->Random01() : 0.5f;
  CancelInvoke("CancelDynamic");
  Invoke("CancelDynamic", delay + jitter, [this] { CancelDynamic(); });
}

void VoxelPlaceholder::CancelDynamic() {
  if (isActiveAndEnabled()) StartCoroutine(Consolidate());
}

engine::Routine VoxelPlaceholder::Consolidate() {
  VoxelWorld* world = VoxelWorld::Instance();
  if (!world || !gameObject()) co_return;
  Chunk* at = world->GetChunk(transform()->position());
  if (!at) co_return;
  for (;;) {
    VoxelCamera* cam = VoxelCamera::Main();
    const glm::vec3 d = at->position() - (cam ? cam->position() : at->position() + glm::vec3(1e4f));
    const glm::vec3 half(kChunkSize * 0.5f);
    // Waits while the chunk is in view and its centre is within 100 units (10000 is the squared
    // distance), checking again each second. Without a camera it goes straight on.
    if (cam && glm::dot(d, d) < 10000 && cam->IsInView(at->position() - half, at->position() + half)) {
      co_await engine::WaitSeconds{1};
      continue;
    }
    world->VoxelCancelDynamic(this);
    co_return;
  }
}

void VoxelPlaceholder::ToggleRenderers(bool enabled) {
  if (!modelMeshRenderers) return;
  for (auto& r : *modelMeshRenderers)
    if (r) r->rendererEnabled = enabled;
}

}  // namespace voxel
