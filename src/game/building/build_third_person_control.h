#pragma once
// BuildThirdPersonControl: the third-person controller with the build-mode
// gates it shares with the first-person one: never in water in build mode,
// and the build-mode update on each physics step while a house preview is
// being positioned.
#include "voxel/third_person_controller.h"

namespace tombeck {

class BuildThirdPersonControl : public voxel::ThirdPersonController {
 public:
  bool IsWaterAllowed() const override;

 protected:
  void OnGroundMovementStep() override;
};

}  // namespace tombeck
