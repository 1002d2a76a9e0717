#pragma once
// LandingSound: a soft thud when the player comes down from a jump or a fall
// (landing faster than kMinFallSpeed; stepping down one block is no landing).
// It watches the character controller after each of its physics steps and
// plays "land" through the voxel world, as the controller plays its steps.
#include "engine/component.h"
#include "engine/object.h"

namespace voxel {
class VoxelCharacterController;
}

namespace tombeck {

class LandingSound : public engine::Component {
 public:
  static constexpr float kMinFallSpeed = 7;  // units per second; a one-block drop reaches about 6.3
  static constexpr const char* kSound = "land";

  engine::Ref<voxel::VoxelCharacterController> body;  // scene-set

 protected:
  void FixedUpdate() override;

 private:
  bool was_grounded_ = true;
  float last_fall_speed_ = 0;
};

}  // namespace tombeck
