#pragma once
// A block the player places pops in: for a moment a copy of it, a little
// larger, stands over the new block and settles to its size, so that the new
// block is seen to arrive. The world's own mesh has the block from the first
// frame on (a tap that fills a cell never waits for an animation), and a block
// struck while it pops leaves at once: its copy goes in the same frame.
//
// Sits on the world's object; follows the world's OnBlockPlaced, and looks
// after the copies in LateUpdate, after every strike of the frame.
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/game_object.h"
#include "voxel/grid.h"

namespace voxel {

class VoxelWorld;

class BlockPopIn : public engine::Component {
 public:
  static constexpr float kSeconds = 0.16f;
  static constexpr float kStartScale = 1.22f;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  struct Pop {
    Cell cell;
    std::uint16_t type = 0;
    float age = 0;
    engine::Ref<engine::GameObject> object;
  };
  void StartPop(Cell cell);

  engine::Ref<VoxelWorld> world_;
  engine::ListenerId listener_ = 0;
  std::vector<Pop> pops_;
};

}  // namespace voxel
