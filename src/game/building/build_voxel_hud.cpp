/*
 * Subscribes to the class-wide BuildHud events when the HUD starts and turns each raise into
 * showing or hiding a panel or marker.
 */
#include "game/building/build_voxel_hud.h"

#include "engine/game_object.h"
#include "game/building/build_hud.h"

namespace tombeck {

void BuildVoxelHud::OnHudStart() {
  if (!ArrItemSelect_) ArrItemSelect_ = itemSelectMarker;
  shop_listener_ = BuildHud::E_OnShow_GeneralShop.Add([this] { OnShowGeneralShop(); });
  complete_listener_ = BuildHud::E_OnShow_CompleteBuild.Add([this] { OnShowCompleteBuild(); });
}

// The events are static and their callbacks capture this, so both must be removed here or a later
// raise would reach a destroyed object.
void BuildVoxelHud::OnDestroy() {
  BuildHud::E_OnShow_GeneralShop.Remove(shop_listener_);
  BuildHud::E_OnShow_CompleteBuild.Remove(complete_listener_);
  voxel::VoxelHud::OnDestroy();
}

void BuildVoxelHud::OnShowGeneralShop() { ShowInventory(false); }

void BuildVoxelHud::OnShowCompleteBuild() {
  if (const BuildHud* hud = BuildHud::FindQuietly())
    isShowBuildComplete = hud->buildCompleteOpen;
  else
    isShowBuildComplete = !isShowBuildComplete;
  if (auto* marker = ArrItemSelect_.Get()) marker->SetActive(!isShowBuildComplete);
}

}  // namespace tombeck
