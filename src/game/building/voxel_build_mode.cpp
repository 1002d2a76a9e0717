/*
 * Holds the shared build-mode flag, poses the camera pivot when the mode changes, and keeps the
 * house footprints that the site tests run against. Start wires the events, loads the stored
 * footprints and listens for player-builder changes before it resumes a stored construction. Later
 * changes append a new footprint through that listener. SetupBuildOption turns cell counts into
 * the panel's progress and the finish price.
 */
#include "game/building/voxel_build_mode.h"

#include <algorithm>
#include <string>

#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/building/build_character_control.h"
#include "game/building/build_hud.h"
#include "game/building/construction_state.h"
#include "game/building/site_area.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_path.h"
#include "game/data/data_trigger.h"

namespace tombeck {
namespace {

// Start and OnDestroy both build their delegate here, so the one removed has the same object and
// method as the one added.
DelegateValueChange BuilderListener(VoxelBuildMode* self) {
  return DelegateValueChange::Bind(self, &VoxelBuildMode::OnTrigger_OnChange_PlayerBuilder);
}

// An unset reference on either side leaves the target's pose as it was.
void CopyPose(const engine::Ref<engine::Transform>& from, const engine::Ref<engine::Transform>& to) {
  if (!from || !to) return;
  to->SetPosition(from->position());
  to->SetRotation(from->rotation());
}

}  // namespace

bool VoxelBuildMode::IsSiteFree(const voxel::ModelDefinition& model, int rotationDegrees, glm::vec3 position) const {
  return tombeck::IsSiteFree(HouseArea(model, rotationDegrees, position), modelBounds_);
}

bool VoxelBuildMode::IsCanBuildThisPosition() {
  if (const BuildCharacterControl* control = BuildCharacterControl::Instance();
      control && control->modelBuildPreview && control->modelBuildItem) {
    // The site test expects the anchor raised by one cell, hence the 1 added in y.
    isCanBuildHere_ = IsSiteFree(*control->modelBuildItem, control->modelBuildRotation,
                                 control->modelBuildPreviewPosition + glm::vec3(0, 1, 0));
    return isCanBuildHere_;
  }
  // Without a preview only a point is tested, against the bare footprint: with centre 10 and
  // half-width 3, x = 12.9 is taken and x = 13 is free.
  const glm::vec3 world = _tr ? _tr->position() : transform()->position();
  const float px = world.x, pz = world.z;
  for (const auto& f : modelBounds_) {
    if (!f) continue;
    const float fx = f->centerPos.x, fz = f->centerPos.z;
    if (px < fx + f->xAxis && px > fx - f->xAxis && pz < fz + f->zAxis && pz > fz - f->zAxis) {
      isCanBuildHere_ = false;
      return false;
    }
  }
  isCanBuildHere_ = true;
  return true;
}

void VoxelBuildMode::OnChange_BuildMode() {
  isBuildMode() = true;
  CopyPose(Trans_BuildMode, Trans_Camera);
}

void VoxelBuildMode::OnChange_NormalMode() {
  isBuildMode() = false;
  CopyPose(Trans_NormalMode, Trans_Camera);
}

// Runs only when the event is raised, so isCanBuild keeps its last answer in between.
void VoxelBuildMode::OnUpdate_BuildMode() { isCanBuild = IsCanBuildThisPosition(); }

void VoxelBuildMode::OnCompletePosition(glm::vec3 position, bool isComplete) {
  engine::GameObject* cube = _OutlineCube.Get();
  if (!cube) return;
  if (isComplete) {
    cube->SetActive(false);
    return;
  }
  if (!cube->activeInHierarchy()) cube->SetActive(true);
  cube->transform()->SetPosition(position);
}

void VoxelBuildMode::SetupBuildOption(int numberTotal, int numberBuiled) {
  if (auto* bar = _image_fillVoxel.Get())
    bar->SetFillAmount(static_cast<float>(numberBuiled) / static_cast<float>(numberTotal));
  if (auto* count = _txt_NumberVoxel.Get())
    count->text = std::to_string(numberBuiled) + "/" + std::to_string(numberTotal);
  // The cast drops the fraction: 10 cells with 3 built leave 7, and 7 * 1.5 = 10.5 gives a price
  // of 10.
  finishPrice_ = static_cast<int>(static_cast<float>(numberTotal - numberBuiled) * kFinishPricePerCell);
  if (auto* price = _txt_Complete.Get()) price->text = "Finish " + std::to_string(finishPrice_) + "$";
  if (BuildHud* hud = BuildHud::Instance()) hud->numberPosionBuildComplete = finishPrice_;
}

void VoxelBuildMode::HideBuildOption() {
  if (auto* panel = _buildOption.Get()) panel->SetActive(false);
}

void VoxelBuildMode::OnTrigger_OnChange_PlayerBuilder(const DataValue& value) {
  auto builder = value.AsRecord<PlayerBuilder>();
  if (!builder || builder->modelBuilders.empty() || builder->posBuilder.empty()) return;
  const auto& last = builder->modelBuilders.back();
  // This compares pointers, not contents, so repeated updates carrying the same record object add
  // its footprint once.
  if (std::find(modelBounds_.begin(), modelBounds_.end(), last) != modelBounds_.end()) return;
  modelBounds_.push_back(last);
}

void VoxelBuildMode::Start() {
  E_OnBuildMode = OnBuildMode();
  E_OnBuildMode.Add([this] { OnChange_BuildMode(); });
  E_OnNormalMode = OnNormalMode();
  E_OnNormalMode.Add([this] { OnChange_NormalMode(); });
  E_OnBuildModeUpdate.Add([this] { OnUpdate_BuildMode(); });
  _tr = transform();

  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  const auto builder = api->GetPlayerBuilder();
  // The list is filled before the listener is registered, because assign would discard anything
  // the listener had added.
  modelBounds_.clear();
  if (builder) modelBounds_.assign(builder->modelBuilders.begin(), builder->modelBuilders.end());
  DataTrigger::RegisterValueChange(DataPath::PlayerBuilder, BuilderListener(this));
  registered_ = true;

  if (!builder || !HasHouseRecord(*builder)) return;
  if (builder->posBuilder.empty()) {
    engine::Debug::LogWarning("VoxelBuildMode: the stored house " + std::to_string(builder->numberModel) +
                              " has no cell left to build; no construction is resumed");
    return;
  }
  RestoreConstruction(*builder);
}

// The caller must have checked that modelBuilders and posBuilder are not empty, since back() and
// front() need an element. With 12 cells built and 28 pending, the panel shows 12/40 and a price
// of 42.
void VoxelBuildMode::RestoreConstruction(const PlayerBuilder& builder) {
  const auto& last = *builder.modelBuilders.back();
  const int built = static_cast<int>(builder.posComplete.size());
  const int pending = static_cast<int>(builder.posBuilder.size());
  if (BuildCharacterControl* control = BuildCharacterControl::Instance())
    control->ShowModelBuildPreviewGo(last.modelPreviewPos, builder.rotationModel, builder.numberModel);
  OnCompletePosition(builder.posBuilder.front(), false);
  if (auto* panel = _buildOption.Get()) panel->SetActive(true);
  SetupBuildOption(built + pending, built);
}

void VoxelBuildMode::OnDestroy() {
  E_OnNormalMode.Clear();
  E_OnBuildMode.Clear();
  // The delegate is bound to this object, so it must not outlive it. registered_ stays false when
  // Start found no data API, and then there is nothing to remove.
  if (registered_) DataTrigger::UnRegisterValueChange(DataPath::PlayerBuilder, BuilderListener(this));
  registered_ = false;
}

}  // namespace tombeck
