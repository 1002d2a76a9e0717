// BuildCharacterControl: the build action's dispatch, the house preview and
// its confirmation, and the start-up restore.
#include "game/building/build_character_control.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/building/construction_state.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_model_placement.h"
#include "game/data/data_api_controller.h"
#include "voxel/model_math.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace tombeck {

// The cast gives nullptr both when there is no controller and when the running one is of another
// class, so callers must test the result.
BuildCharacterControl* BuildCharacterControl::Instance() {
  return dynamic_cast<BuildCharacterControl*>(voxel::FirstPersonController::Instance());
}

// Returns nullptr when no world is bound. Although const on the controller, the call may add a
// component to the world object, so a mere lookup can change the scene.
WorldModelPlacement* BuildCharacterControl::Placement() const {
  voxel::VoxelWorld* w = world();
  if (!w) return nullptr;
  if (auto* placement = w->GetComponent<WorldModelPlacement>()) return placement;
  // The game's extension belongs on the world object; a scene that left it
  // out gets it there on first use.
  return w->gameObject()->AddComponent<WorldModelPlacement>();
}

// A negative modelItems means the selected item; zero or more picks that entry through ModelItem
// instead. Only a negative call can be spent on ending a running fill, and both kinds need a valid
// selection first.
void BuildCharacterControl::DoBuild(glm::vec3 camPos, glm::vec3 forward, glm::vec3 /*hintedPlacePos*/, int modelItems) {
  voxel::VoxelPlayer* player = voxel::VoxelPlayer::Instance();
  voxel::VoxelWorld* w = world();
  if (!player || !w || !player->HasValidSelection()) return;
  // A build press during the fill is spent on ending it (see the completion guard).
  if (modelItems < 0 && HurryFill()) return;
  const voxel::InventoryItem* item = player->GetSelectedItem();
  if (modelItems >= 0) item = player->ModelItem(modelItems);
  if (!item || !item->item) return;
  const voxel::InventoryItem held = *item;  // consuming may remove the entry

  switch (held.item->category) {
    case voxel::ItemCategory::Voxel:
      TapPlacement(camPos, forward, held);
      return;
    case voxel::ItemCategory::Torch:
      // The order of the conditions matters: the attach is tried only with the crosshair on a
      // block, and the item is consumed only after the attach succeeded in a world without
      // unlimited building.
      if (crosshairOnBlock && w->TorchAttach(crosshairHitInfo, true) && !w->settings.unlimitedBuilding)
        player->ConsumeItem();
      return;
    case voxel::ItemCategory::Model:
      ModelBranch(held);
      return;
    case voxel::ItemCategory::General:
      w->ItemThrow(camPos, forward, throwSpeed, held);
      return;
  }
}

// Building a house takes two presses. The first stores the model and opens the preview, which then
// follows the crosshair; the second finds modelBuildPreview set and goes on to the checks and the
// reservation below.
void BuildCharacterControl::ModelBranch(const voxel::InventoryItem& held) {
  if (modelBuildInProgress) return;  // one house at a time
  if (!modelBuildPreview) {
    modelBuildPreview = true;
    modelBuildItem = held.item->model;
    ModelBuildPreviewUpdate();
    return;
  }

  modelBuildPreview = false;
  // The house is reserved one unit above the voxel under the crosshair: a preview at (4.5, 10.5,
  // 7.5) gives p = (4.5, 11.5, 7.5). The view test and the site test both use this raised point.
  const glm::vec3 p = modelBuildPreviewPosition + glm::vec3(0, 1, 0);
  voxel::VoxelCamera* cam = voxel::VoxelCamera::Main();
  if (!cam) cam = camera();
  if (!cam) return;
  const glm::vec3 vp = cam->WorldToViewportPoint(p);
  // The spot must be in view to be confirmed: x and y within 0 to 1, edges included, and z not
  // negative. A point at (0.5, 1.2, 6) is above the view and is refused.
  if (vp.z < 0 || vp.y > 1 || vp.y < 0 || vp.x < 0 || vp.x > 1) return;

  // The site is tested again here, on the spot being confirmed: the result
  // the shop's button saw belongs to the last physics step, and a taken site
  // must never be reserved (the reservation empties every cell it takes).
  if (VoxelBuildMode* mode = VoxelBuildMode::Instance();
      mode && held.item->model && !mode->IsSiteFree(*held.item->model, modelBuildRotation, p)) {
    engine::Debug::LogWarning("BuildCharacterControl: the site at " + std::to_string(p.x) + ", " + std::to_string(p.z) +
                              " overlaps a house already placed; nothing is built");
    if (auto* preview = modelBuildPreviewGO.Get()) preview->SetActive(false);
    return;
  }

  WorldModelPlacement* placement = Placement();
  if (!placement) return;
  // Raised before ModelPlace, so that another press during the reservation stops at the top of
  // this method. If the callback finds no cells, HidePreview lowers the flag again, and nothing
  // after the call overwrites that.
  modelBuildInProgress = true;
  // The callback can run after this controller is gone, so it holds a Ref and tests it instead of
  // capturing a bare this.
  engine::Ref<BuildCharacterControl> self(this);
  placement->ModelPlace(p, held.item->model, modelBuildPreviewPosition, kReservationDuration, modelBuildRotation, 1,
                        true, [self](voxel::ModelDefinition* model, glm::vec3 position) {
                          if (BuildCharacterControl* control = self.Get()) control->FinishBuilding(model, position);
                        });
}

// An even size has no middle cell, so its centre lies on a cell border and needs half a cell of
// offset. A model 4 wide and 5 deep gives xAxis 1 with x = 0.5, and zAxis 0 with z = 0. The y part
// is left as it was.
void BuildCharacterControl::SetPreviewAxes(const voxel::ModelDefinition& model) {
  xAxis = model.sizeX % 2 == 0 ? 1 : 0;
  previewVector.x = static_cast<float>(xAxis) * 0.5f;
  zAxis = model.sizeZ % 2 == 0 ? 1 : 0;
  previewVector.z = static_cast<float>(zAxis) * 0.5f;
}

// The half-cell offset is turned along with the house, because width and depth trade places at 90
// and 270 degrees. ModelHighlight is not given the angle, so the rotation is applied to the object
// it returns. Without a preview object the stored reference is emptied.
void BuildCharacterControl::ShowPreviewAt(voxel::ModelDefinition* model, glm::vec3 anchor, int rotationDegrees) {
  SetPreviewAxes(*model);
  const glm::vec3 offset = voxel::TurnQuarter(previewVector, rotationDegrees);
  WorldModelPlacement* placement = Placement();
  engine::GameObject* preview = placement ? placement->ModelHighlight(model, anchor - offset) : nullptr;
  modelBuildPreviewGO = preview;
  if (!preview) return;
  preview->transform()->SetLocalRotation(
      glm::angleAxis(glm::radians(static_cast<float>(rotationDegrees)), glm::vec3(0, 1, 0)));
  WorldModelPlacement::AlignPreview(preview, *model, rotationDegrees);
}

// When the crosshair leaves the blocks the preview stays at its last position, and that position
// is the one a confirming press uses.
void BuildCharacterControl::ModelBuildPreviewUpdate() {
  if (!modelBuildPreview || !crosshairOnBlock || !modelBuildItem) return;
  modelBuildPreviewPosition = crosshairHitInfo.voxelCenter;
  ShowPreviewAt(modelBuildItem, modelBuildPreviewPosition, modelBuildRotation);
}

void BuildCharacterControl::ShowModelBuildPreviewGo(glm::vec3 pos, int modelRotation, int numbermodelBuildItem) {
  modelBuildInProgress = true;
  voxel::VoxelWorld* w = world();
  // The number is an index into the world's model list, so it is checked against the current size
  // before use. With 12 models, 0 to 11 are accepted.
  if (!w || numbermodelBuildItem < 0 || numbermodelBuildItem >= static_cast<int>(w->models.size())) {
    engine::Debug::LogError("BuildCharacterControl: the house under construction (model " +
                            std::to_string(numbermodelBuildItem) + ") is not in the world's model list of " +
                            std::to_string(w ? w->models.size() : 0) + " models; no preview is shown");
    return;
  }
  voxel::ModelDefinition* model = w->models[static_cast<std::size_t>(numbermodelBuildItem)].get();
  // A resumed house needs a number of its own, as a newly confirmed one gets in FinishBuilding.
  // Since modelBuildPreview is not raised here, the per-frame update does not drag the preview
  // after the crosshair.
  ++construction_;
  modelBuildPreviewPosition = pos;
  modelBuildItem = model;
  ShowPreviewAt(model, pos, modelRotation);
}

// Concerns only the positioning state. Once a house is confirmed modelBuildPreview is false, so a
// call then returns false and leaves the construction and its preview alone.
bool BuildCharacterControl::ModelPreviewCancel() {
  if (!modelBuildPreview) return false;
  modelBuildPreview = false;
  if (auto* preview = modelBuildPreviewGO.Get()) preview->SetActive(false);
  return true;
}

void BuildCharacterControl::HidePreview() {
  if (modelBuildInProgress) ++construction_;  // abandoned: a fill still running completes nothing
  fillFor_ = -1;
  finishNowPrice = 0;  // nothing changes hands on abandonment
  modelBuildPreview = false;
  modelBuildInProgress = false;
  if (auto* preview = modelBuildPreviewGO.Get()) preview->SetActive(false);
}

// Changes only the angle: 270 + 90 = 360 becomes 0. A preview being positioned shows the turn at
// its next ModelBuildPreviewUpdate.
void BuildCharacterControl::RotatePreview() {
  modelBuildRotation += 90;
  if (modelBuildRotation >= 360) modelBuildRotation = 0;
}

// Only the flag is restored from the player document here, which is enough to stop a second house
// from being started. The model and position are set by ShowModelBuildPreviewGo.
void BuildCharacterControl::OnWorldBound() {
  voxel::FirstPersonController::OnWorldBound();
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  if (const auto builder = api->GetPlayerBuilder(); builder && IsConstructionUnderWay(*builder))
    modelBuildInProgress = true;
}

// The preview comes after the base update, so it is placed with the crosshair hit as that update
// left it.
void BuildCharacterControl::OnFrameUpdate() {
  voxel::FirstPersonController::OnFrameUpdate();
  ModelBuildPreviewUpdate();
}

}  // namespace tombeck
