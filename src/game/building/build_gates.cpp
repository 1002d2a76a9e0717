// BuildCharacterControl: the gates build mode puts into the first-person
// controller's own steps, and un-building a built cell on a hit.
#include <algorithm>

#include "game/building/build_character_control.h"
#include "game/building/tap_target.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_document_transaction.h"
#include "game/data/data_api_controller.h"
#include "voxel/voxel_camera.h"

namespace tombeck {

// The base call runs even in build mode, so whatever work it does still takes place; only the
// speed it returns is replaced by runSpeed.
float BuildCharacterControl::GetInput() {
  const float speed = voxel::FirstPersonController::GetInput();
  return VoxelBuildMode::IsBuildMode() ? runSpeed : speed;
}

bool BuildCharacterControl::IsLookFrozen() const { return VoxelBuildMode::IsBuildMode(); }

float BuildCharacterControl::ViewPitch() const { return VoxelBuildMode::IsBuildMode() ? 0.0f : pitch; }

// Build mode aims through the middle of the viewport; without a camera it falls through to the
// base controller's ray.
voxel::Ray BuildCharacterControl::GetAimRay() const {
  if (VoxelBuildMode::IsBuildMode())
    if (voxel::VoxelCamera* cam = camera()) return cam->ViewportPointToRay({0.5f, 0.5f});
  return voxel::FirstPersonController::GetAimRay();
}

bool BuildCharacterControl::IsWaterAllowed() const { return !VoxelBuildMode::IsBuildMode(); }

void BuildCharacterControl::OnGroundMovementStep() {
  VoxelBuildMode* mode = VoxelBuildMode::Instance();
  if (mode && mode->IsPreviewMode && mode->E_OnBuildModeUpdate.HasListeners()) mode->E_OnBuildModeUpdate.Invoke();
}

bool BuildCharacterControl::ConsumeFirePress() { return ModelPreviewCancel(); }

float BuildCharacterControl::HitReach() const {
  return modelBuildInProgress ? std::max(hitRange, kBuildReach) : hitRange;
}

bool BuildCharacterControl::IsWithinHitReach(const voxel::VoxelHitInfo& hit) const {
  if (voxel::FirstPersonController::IsWithinHitReach(hit)) return true;
  // A built cell of the house under construction is struck from as far as a
  // tap builds: from closer than the reach to the house, along the ray.
  if (!modelBuildInProgress || hit.distance >= kBuildReach) return false;
  DataAPIController* api = DataAPIController::Instance();
  const auto builder = api ? api->GetPlayerBuilder() : nullptr;
  if (!builder || builder->modelBuilders.empty() || !builder->modelBuilders.back()) return false;
  if (glm::distance(transform()->position(), builder->modelBuilders.back()->centerPos) >= kBuildReach) return false;
  const auto& built = builder->posComplete;
  return std::find(built.begin(), built.end(), hit.voxelCenter) != built.end();
}

void BuildCharacterControl::OnVoxelHit(const voxel::VoxelHitInfo& hit) {
  if (HurryFill()) return;  // the house is finished first; the hit no longer strikes a built cell
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  playerBuilder = api->GetPlayerBuilder();
  if (!playerBuilder) return;
  auto& built = playerBuilder->posComplete;
  const auto it = std::find(built.begin(), built.end(), hit.voxelCenter);
  if (built.empty() || it == built.end()) return;
  built.erase(it);
  playerBuilder->posBuilder.push_back(hit.voxelCenter);
  if (VoxelBuildMode* mode = VoxelBuildMode::Instance())
    mode->SetupBuildOption(static_cast<int>(playerBuilder->posBuilder.size() + built.size()),
                           static_cast<int>(built.size()));
  WorldDocumentTransaction transaction(world());
  // The cell is pending again, so the world holds it empty, as a tap will
  // find it: a block left standing (worn a little by the hit) healed after
  // two seconds and stood there whole while the panel counted it unbuilt.
  if (voxel::VoxelWorld* w = world()) w->VoxelDestroy(hit.voxelCenter, true);
  api->UpdatePlayerBuilder(playerBuilder);
  transaction.Commit();
}

}  // namespace tombeck
