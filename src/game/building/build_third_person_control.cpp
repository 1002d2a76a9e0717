/*
 * Reads the mode from VoxelBuildMode on each call and keeps no copy, so a change applies from the
 * next query or step.
 */
#include "game/building/build_third_person_control.h"

#include "game/building/voxel_build_mode.h"

namespace tombeck {

bool BuildThirdPersonControl::IsWaterAllowed() const { return !VoxelBuildMode::IsBuildMode(); }

void BuildThirdPersonControl::OnGroundMovementStep() {
  VoxelBuildMode* mode = VoxelBuildMode::Instance();
  if (mode && mode->IsPreviewMode && mode->E_OnBuildModeUpdate.HasListeners()) mode->E_OnBuildModeUpdate.Invoke();
}

}  // namespace tombeck
