// The house preview of WorldModelPlacement: one translucent object per model.
#include <cmath>

#include <glm/glm.hpp>

#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_model_placement.h"
#include "voxel/mesh_renderer.h"
#include "voxel/model_math.h"
#include "voxel/voxel_world.h"

namespace tombeck {
namespace {

// Only direct children are looked at, and the first one with a mesh renderer wins; without one the
// result is null and AlignPreview leaves the preview as it is.
engine::GameObject* MeshChild(engine::GameObject* preview) {
  for (engine::GameObject* child : preview->ChildObjects())
    if (child->GetComponent<voxel::VoxelMeshRenderer>()) return child;
  return nullptr;
}

glm::vec4 Colour(const float (&c)[4]) { return {c[0], c[1], c[2], c[3]}; }

}  // namespace

glm::vec4 WorldModelPlacement::BlockedColour(float seconds) {
  // A taken site's red throbs from full red to half again as bright, so it
  // is seen at a glance on any screen and at any hour.
  const float wave = 0.5f + 0.5f * std::sin(6.2831853f * kBlockedThrobHz * seconds);
  const glm::vec4 red = Colour(kPreviewBlocked);
  // Worked through: at 0 s the wave is 0.5 and red is 1.25, at 0.125 s it peaks at 1.5, at 0.375 s
  // it is back to 1. Alpha stays out of the product, so the opacity does not throb.
  return glm::vec4(glm::vec3(red) * (1 + kBlockedThrobDepth * wave), red.a);
}

engine::GameObject* WorldModelPlacement::ModelHighlight(voxel::ModelDefinition* modelDefinition, glm::vec3 position) {
  voxel::VoxelWorld* w = world();
  if (!modelDefinition || !w) return nullptr;
  // A failed mesh build leaves previewObject unset, so the next call tries again.
  if (!modelDefinition->previewObject) {
    if (engine::GameObject* mesh = w->ModelCreatePreviewObject(modelDefinition)) {
      engine::GameObject* holder = engine::Engine::Instance().CreateGameObject("Preview " + modelDefinition->name);
      // The holder takes the world position below, which leaves the mesh's local position free for
      // the alignment.
      mesh->transform()->SetParent(holder->transform());
      modelDefinition->previewObject = holder;
      // Aligned for no turn, and only on creation: whoever turns the preview must call
      // AlignPreview again with that angle.
      AlignPreview(holder, *modelDefinition, 0);
    }
  }
  engine::GameObject* preview = modelDefinition->previewObject.Get();
  if (!preview) return nullptr;

  if (auto* renderer = preview->GetComponentInChildren<voxel::VoxelMeshRenderer>(true)) {
    // The material belongs to the world, so the colour set here shows on everything that shares
    // it. The throb advances only as this method is called again.
    renderer->sharedMaterial = w->previewMaterial;
    if (voxel::Material* material = renderer->sharedMaterial.get()) {
      VoxelBuildMode* mode = VoxelBuildMode::Instance();
      // With no build mode there is no site test to ask, and the site counts as free.
      const bool free = !mode || mode->IsCanBuild();
      material->color = free ? Colour(kPreviewFree) : BlockedColour(engine::Time::time());
    }
  }
  preview->transform()->SetPosition(position);
  preview->SetActive(true);
  return preview;
}

// The turn back stays within 0 to 359: 90 gives 270, -90 gives 90, 0 gives 0.
void WorldModelPlacement::AlignPreview(engine::GameObject* preview, const voxel::ModelDefinition& model,
                                       int rotationDegrees) {
  if (!preview) return;
  engine::GameObject* mesh = MeshChild(preview);
  if (!mesh) return;
  const float halfX = model.sizeX % 2 == 0 ? 0.5f : 0.0f;
  const float halfZ = model.sizeZ % 2 == 0 ? 0.5f : 0.0f;
  // The model's offsets are not turned with the house; in the preview's own
  // (turned) frame they are turned back.
  const glm::vec3 offsets =
      voxel::TurnQuarter(glm::vec3(static_cast<float>(model.offsetX), 0, static_cast<float>(model.offsetZ)),
                         (360 - rotationDegrees % 360) % 360);
  // Centres the cells on the holder: size 4 runs from -1.5 to 1.5, size 5 from -2 to 2.
  const glm::vec3 local(static_cast<float>(-(model.sizeX / 2)) + halfX + offsets.x,
                        1.5f + static_cast<float>(model.offsetY),
                        static_cast<float>(-(model.sizeZ / 2)) + halfZ + offsets.z);
  // Replaces the earlier shift instead of adding to it, so repeated calls do not drift.
  mesh->transform()->SetLocalPosition(local);
}

}  // namespace tombeck
