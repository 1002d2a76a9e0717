#pragma once
// BuildVoxelHud: the voxel world's default HUD with the game's two gates. It
// hides the inventory panel whenever the house shop opens or closes, and
// hides the item-selection marker while the build-complete panel is open.
//
// The two notifications are the HUD's class-wide events (BuildHud); the
// subscriptions last as long as this object.
#include "engine/event.h"
#include "engine/object.h"
#include "voxel/voxel_hud.h"

namespace tombeck {

class BuildVoxelHud : public voxel::VoxelHud {
 public:
  bool isShowBuildComplete = false;
  // The item-selection marker; the default HUD's own marker when not set.
  engine::Ref<engine::GameObject> ArrItemSelect_;

 protected:
  void OnHudStart() override;
  void OnDestroy() override;

 private:
  void OnShowGeneralShop();
  void OnShowCompleteBuild();
  engine::ListenerId shop_listener_ = 0;
  engine::ListenerId complete_listener_ = 0;
};

}  // namespace tombeck
