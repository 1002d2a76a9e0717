// BuildCharacterControl: progressive construction. The reservation's callback
// turns the house's cells into pending cells; taps fill them; the last one,
// or finish now, completes the house and pays its rewards.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/application.h"
#include "engine/debug_log.h"
#include "engine/game_object.h"
#include "engine/transform.h"
#include "game/building/build_character_control.h"
#include "game/building/build_hud.h"
#include "game/building/construction_state.h"
#include "game/building/model_cells.h"
#include "game/building/tap_target.h"
#include "game/building/voxel_build_mode.h"
#include "game/building/world_document_transaction.h"
#include "game/building/world_model_placement.h"
#include "game/data/data_api_controller.h"
#include "game/services/analytics_mgr.h"
#include "voxel/voxel_camera.h"
#include "voxel/voxel_player.h"
#include "voxel/voxel_world.h"

namespace tombeck {
namespace {

// Written into the house record when a house is paid, so it is saved data and not just a display
// text.
constexpr const char* kNoHouse = "not_have";

// Reduces the view direction to a quarter-turn index by its larger horizontal part: +z is 0, +x is
// 1, -z is 2, -x is 3. A tie goes to z. For (0.6, 0, -0.8) the z part is larger and negative,
// which gives 2.
int FacingRotation(glm::vec3 forward) {
  if (std::abs(forward.x) > std::abs(forward.z)) return forward.x > 0 ? 1 : 3;
  return forward.z < 0 ? 2 : 0;
}

// Types outside these three render kinds are placed with rotation 0, even when placeFacingPlayer
// is set.
bool TurnsToFacePlayer(const voxel::VoxelDefinition& type) {
  using voxel::RenderKind;
  return type.placeFacingPlayer && (type.renderType == RenderKind::Custom || type.renderType == RenderKind::Opaque ||
                                    type.renderType == RenderKind::Transparent);
}

// snprintf stops at the buffer size and terminates the text, so extremely large coordinates are
// cut short instead of overrunning it.
std::string VectorText(glm::vec3 v) {
  char text[96];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", static_cast<double>(v.x), static_cast<double>(v.y),
                static_cast<double>(v.z));
  return text;
}

// Wipes the rewards along with the name, so whatever is still to be paid or reported must be
// copied out first, as PayHouse does.
void ResetHouseInformation(ModelInformation& info) {
  info.id = 0;
  info.name = kNoHouse;
  info.price = 0;
  info.reward_gold = 0;
  info.reward_exp = 0;
}

// The gold reported is the house's full reward, not reduced by a finish-now charge. Without an
// analytics object nothing is sent.
void SendFinished(const std::string& name, int gold) {
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance()) {
    analytics->Analytics_SendEvent_LevelEnd(name, "Finish");
    analytics->Analytics_SendEvent_EarnVirtualCurrency("Gold", gold);
  }
}

}  // namespace

// Falls back to the stored anchor when the preview object does not exist, so the completion panel
// still gets a position.
glm::vec3 BuildCharacterControl::PreviewWorldPosition() const {
  if (auto* preview = modelBuildPreviewGO.Get()) return preview->transform()->position();
  return modelBuildPreviewPosition;
}

// The end shared by both ways of completing a house. Raising the number makes a fill callback that
// arrives later stale, and FinishFill turns it away. The player document is not touched here; the
// callers pay through PayHouse afterwards.
void BuildCharacterControl::EndConstructionView() {
  ++construction_;
  fillFor_ = -1;
  // Nothing is left to build: the marker goes, whatever moved it meanwhile.
  if (VoxelBuildMode* mode = VoxelBuildMode::Instance()) mode->OnCompletePosition(glm::vec3(0), true);
  if (BuildHud* hud = BuildHud::Instance()) hud->ShowBuildComplete(PreviewWorldPosition());
  modelBuildPreview = false;
  if (auto* preview = modelBuildPreviewGO.Get()) preview->SetActive(false);
  modelBuildInProgress = false;
}

// ---------------------------------------------------------------- start

void BuildCharacterControl::FinishBuilding(voxel::ModelDefinition* modelDefinition, glm::vec3 position) {
  const int rotation = modelBuildRotation;
  std::vector<glm::vec3> pending;
  if (modelDefinition) pending = ModelCellPositions(*modelDefinition, rotation, position);
  // A null model and a model without cells both end here. HidePreview also clears
  // modelBuildInProgress, so the player is free to place another house.
  if (pending.empty()) {
    engine::Debug::LogError("BuildCharacterControl: the confirmed house has no cells; nothing to build");
    HidePreview();
    return;
  }
  DataAPIController* api = DataAPIController::Instance();
  VoxelBuildMode* mode = VoxelBuildMode::Instance();
  if (!api || !mode) return;

  ++construction_;
  auto builder = api->GetPlayerBuilder();
  // The record starts with every cell pending and none complete. Taps then search posBuilder for
  // cells to fill, and the rotation is kept because finish now reads it back from the record.
  builder->numberModel = mode->NumberModelNowBuild;
  builder->posBuilder = pending;
  builder->rotationModel = rotation;
  builder->posComplete.clear();
  // The marker starts on the first pending cell; front() is valid because an empty list returned
  // above.
  mode->OnCompletePosition(pending.front(), false);
  api->UpdatePlayerBuilder(builder);
  if (auto* panel = mode->_buildOption.Get()) panel->SetActive(true);
  mode->SetupBuildOption(static_cast<int>(pending.size()), 0);
  if (AnalyticsMgr* analytics = AnalyticsMgr::Instance())
    analytics->Analytics_SendEvent_LevelStart(builder->modelInFormation ? builder->modelInFormation->name : "");
}

// ---------------------------------------------------------------- taps

void BuildCharacterControl::TapPlacement(glm::vec3 camPos, glm::vec3 forward, const voxel::InventoryItem& held) {
  // A tap works in one of two modes. Near the house under construction (targeting) the block goes
  // into a pending cell found along the touch ray; otherwise it is free building against the face
  // under the crosshair, with promotion and overlap rules that targeting skips.
  voxel::VoxelWorld* w = world();
  voxel::VoxelPlayer* player = voxel::VoxelPlayer::Instance();
  const voxel::VoxelDefinition* type = held.item->voxelType;
  if (!w || !player || !type) return;
  const bool isWater = type->renderType == voxel::RenderKind::Water;

  // 1-2: the target search, only near a house under construction.
  bool canPlace = crosshairOnBlock;
  // targeting says that the player is in reach of the house, target that a pending cell was found.
  // The first can be true with the second empty, and then free building must not step in.
  bool targeting = false;
  std::optional<glm::vec3> target;
  // Left null while no house is under construction, which keeps the builder null and the tap in
  // free building. A target can therefore exist only when api is set, and the call to
  // RemovePointBuilder below relies on that.
  DataAPIController* api = modelBuildInProgress ? DataAPIController::Instance() : nullptr;
  std::shared_ptr<PlayerBuilder> builder = api ? api->GetPlayerBuilder() : nullptr;
  if (builder && !builder->modelBuilders.empty()) {
    voxel::VoxelCamera* cam = voxel::VoxelCamera::Main();
    if (!cam) cam = camera();
    const auto& house = builder->modelBuilders.back();
    // The last entry of modelBuilders is taken as the current house. Reach is measured from the
    // player's own position to the house centre, not from the camera.
    if (cam && house && WithinBuildReach(transform()->position(), house->centerPos)) {
      targeting = true;
      voxel::InputController* in = input();
      const voxel::Ray ray = cam->ScreenPointToRay(in ? in->screenPos : glm::vec3(0));
      const TapTargetResult found =
          FindTapTarget({ray.origin, ray.direction, cam->position(), cam->forward(), camPos}, builder->posBuilder);
      // A candidate lets the tap go on even when the crosshair is on no block, as when the finger
      // points at a pending cell with open air behind it.
      if (found.anyCandidate) canPlace = true;
      target = found.target;
      if (!target)
        if (BuildHud* hud = BuildHud::Instance()) hud->ShowTapFoundNoCell();
    }
  }
  // A tap at the site that found no cell to fill still answers.
  if (targeting && !target) engine::Audio::Play("miss");

  // 3: the cell and type, as in free building.
  const voxel::VoxelHitInfo& hit = crosshairHitInfo;
  // Null when the crosshair is on no block, so the type held in the hit record is not mistaken for
  // a block being tapped.
  const voxel::VoxelDefinition* hitType = crosshairOnBlock ? hit.type : nullptr;
  glm::vec3 cell(0);
  // Anything but water needs canPlace and returns without it. Water without canPlace skips this
  // block and is handled further down.
  if (canPlace || !isWater) {
    // The neighbour on the side that was hit: a voxel at (4.5, 10.5, 7.5) hit from above gives
    // (4.5, 11.5, 7.5).
    cell = hit.voxelCenter + hit.normal;
    if (!canPlace) return;
    // Only top faces are tested here. Nothing is stacked on a cutout voxel, and on water only more
    // water; side faces pass without this check.
    if (!targeting && hit.normal.y == 1) {
      canPlace = hitType && hitType->renderType != voxel::RenderKind::Cutout &&
                 (hitType->renderType != voxel::RenderKind::Water || isWater);
      if (!canPlace) return;
    }
  }
  if (isWater && !canPlace) {
    // Water with no block to rest against is put three units ahead of the camera.
    cell = camPos + forward * 3.0f;
    canPlace = true;
  }
  const voxel::VoxelDefinition* placeType = type;
  bool promoting = false;
  // Using a type on a voxel of the same type can promote that voxel in place, so the cell becomes
  // the hit voxel itself and not its neighbour. Without a known promotion, a hit on its top face
  // turns the covered voxel into its dirt counterpart, if the world defines one.
  if (!targeting && hitType == type) {
    const voxel::VoxelDefinition* promoted =
        type->promotesTo.empty() ? nullptr : w->GetVoxelDefinition(type->promotesTo);
    if (promoted) {
      engine::Debug::Log(VectorText(hit.voxelCenter) + " -------------------- 3");
      placeType = promoted;
      cell = hit.voxelCenter;
      promoting = true;
    } else if (hit.normal.y > 0 && !type->biomeDirtCounterpart.empty()) {
      if (const auto* dirt = w->GetVoxelDefinition(type->biomeDirtCounterpart))
        w->VoxelSetType(hit.voxelCenter, dirt, true);
    }
  }
  const int r = TurnsToFacePlayer(*placeType) ? FacingRotation(forward) : 0;
  // A promotion is exempt because its cell is still filled by the voxel it replaces. The refusal
  // comes before ConsumeItem, so a blocked placement costs no item.
  if (!targeting && !promoting && w->VoxelOverlaps(cell, placeType, r)) {
    PlaySound(cancelSound);
    return;
  }

  // 4-6: consume, place.
  const float amount = std::min(held.quantity, 1.0f);
  // The amount was computed from DoBuild's copy of the entry, so consuming the last item does not
  // disturb the placement that follows.
  if (!w->settings.unlimitedBuilding) player->ConsumeItem();
  if (targeting) {
    if (target) {
      engine::Debug::Log("Ahihi Build");
      w->VoxelPlace(*target, type, true, type->tintColor, amount, r, true);
      // Taking the cell off the pending list and, when RemovePointBuilder returns true, completing
      // and paying for the house happen inside one transaction, so Commit covers both together.
      WorldDocumentTransaction transaction(w);
      if (api->RemovePointBuilder(*target)) CompleteByTapping();
      transaction.Commit();
    }
  } else {
    w->VoxelPlace(cell, placeType, true, placeType->tintColor, amount, r, true);
  }

  // 7: out of the way of a block placed at the eye.
  const glm::vec3 d = camPos - cell;
  // The squared distance avoids a root: 0.25 stands for half a unit. With d = (0.3, 0.3, 0.1) the
  // dot product is 0.19, so the player is moved by the normal of the face that was hit.
  if (glm::dot(d, d) < kNudgeDistanceSquared) MoveBy(hit.normal);
}

void BuildCharacterControl::CompleteByTapping() {
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  // The panel opens first, while the house's record still holds its rewards;
  // a finish-now charge still owed goes with this completion, in its save.
  EndConstructionView();
  const Rewards rewards = PayHouse(*api, finishNowPrice);
  finishNowPrice = 0;
  SendFinished(rewards.name, rewards.gold);
}

// Pays the house's experience and its gold less `charge`, resets the house
// record and the build lists, and saves each change.
BuildCharacterControl::Rewards BuildCharacterControl::PayHouse(DataAPIController& api, int charge) {
  auto builder = api.GetPlayerBuilder();
  auto inventory = api.GetPlayerInventory();
  // Makes sure there is a record for the reference below to bind to, even when the stored builder
  // has none.
  if (!builder->modelInFormation) builder->modelInFormation = std::make_shared<ModelInformation>();
  ModelInformation& info = *builder->modelInFormation;
  // Totals saturate: a sum past 32 bits would wrap to a negative total.
  const int experience =
      DataAPIController::SaturatingTotal(static_cast<long long>(inventory->experience) + info.reward_exp);
  // Copied before the reset on the next line, since info refers to the same record that is being
  // wiped. The copy is also what the callers report to analytics.
  const Rewards rewards{info.reward_gold, info.name};
  ResetHouseInformation(info);
  api.UpdateExp(experience);
  // UpdateExp is given a new total, whereas UpdatePotion is given a difference. A reward of 50
  // with a charge of 80 passes -30. The subtraction is done in 64 bits and clamped, so it cannot
  // overflow an int.
  const long long change = static_cast<long long>(rewards.gold) - charge;
  api.UpdatePotion(static_cast<int>(
      std::clamp<long long>(change, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())));
  builder->rotationModel = 0;
  // From here the record describes no house: number -1, rotation 0 and both cell lists empty.
  // modelBuilders is left alone, so the finished house stays listed among the placed ones.
  builder->numberModel = -1;
  builder->posBuilder.clear();
  builder->posComplete.clear();
  api.UpdatePlayerBuilder(builder);
  return rewards;
}

// ---------------------------------------------------------------- finish now

void BuildCharacterControl::DoBuildComplete() {
  if (VoxelBuildMode* mode = VoxelBuildMode::Instance()) mode->OnCompletePosition(glm::vec3(0), true);
  DataAPIController* api = DataAPIController::Instance();
  WorldModelPlacement* placement = Placement();
  // The builder is read only when both the document and the placement component exist. If either
  // is missing the method gives up without a log, but the price is still cleared.
  const auto builder = api && placement ? api->GetPlayerBuilder() : nullptr;
  const bool placed = builder && !builder->modelBuilders.empty() && builder->modelBuilders.back();
  if (!placed) {
    if (builder) engine::Debug::LogError("BuildCharacterControl: finish now without a placed house; nothing to fill");
    finishNowPrice = 0;  // nothing will be finished, so nothing is charged
    return;
  }
  const ModelBuilder& house = *builder->modelBuilders.back();
  engine::Ref<BuildCharacterControl> self(this);
  // The callback carries its own copy of the number, because construction_ may have moved on by
  // the time the fill ends. fillFor_ is set before the fill starts, so IsFilling is already true
  // during the call.
  const int construction = construction_;
  fillFor_ = construction;
  placement->ModelPlaceComplete(house.centerPos, modelBuildItem, house.modelPreviewPos, kFillDuration,
                                builder->rotationModel, 1, true,
                                [self, construction](voxel::ModelDefinition* model, glm::vec3 position) {
                                  if (BuildCharacterControl* control = self.Get())
                                    control->FinishFill(construction, model, position);
                                });
}

void BuildCharacterControl::FinishFill(int construction, voxel::ModelDefinition* model, glm::vec3 position) {
  // A fill started for construction 3 that ends after the counter reached 4 is dropped here.
  // fillFor_ is left as it is, since it may by then belong to a newer fill.
  if (construction != construction_) {
    // Its construction was completed or abandoned meanwhile; whatever is
    // under construction now is another house.
    engine::Debug::LogWarning("BuildCharacterControl: a fill ended after its house was done; it completes nothing");
    return;
  }
  FinishBuildComplete(model, position);
}

bool BuildCharacterControl::HurryFill() {
  // Returning true tells DoBuild that the press has been used up, so it places nothing.
  if (fillFor_ < 0) return false;
  if (WorldModelPlacement* placement = Placement()) placement->FinishRunningPlacements();
  // A callback that completed the house during the call above has put fillFor_ back to -1 through
  // EndConstructionView. If it is still set, FinishFill is called directly; the zero position does
  // no harm because FinishBuildComplete ignores both of its arguments.
  if (fillFor_ >= 0) {
    // The routine was gone (its object torn down); complete the house here.
    FinishFill(fillFor_, modelBuildItem, glm::vec3(0));
  }
  return true;
}

void BuildCharacterControl::FinishBuildComplete(voxel::ModelDefinition* /*modelDefinition*/, glm::vec3 /*position*/) {
  DataAPIController* api = DataAPIController::Instance();
  if (!api) return;
  if (const auto builder = api->GetPlayerBuilder(); !modelBuildInProgress || !IsConstructionUnderWay(*builder)) {
    engine::Debug::LogWarning("BuildCharacterControl: no construction is under way; nothing is completed");
    // Without this IsFilling would stay true and further build presses would keep being spent on a
    // fill that has nothing to complete.
    fillFor_ = -1;
    return;
  }
  EndConstructionView();
  ModelPreviewCancel();
  engine::Debug::Log("BuildCharacterControl: gold before the reward: " +
                     std::to_string(api->GetPlayerInventory()->potion));
  const Rewards rewards = PayHouse(*api, finishNowPrice);
  // Cleared only after PayHouse has used it; a price left standing would be charged again with the
  // next house.
  finishNowPrice = 0;
  SendFinished(rewards.name, rewards.gold);
}

}  // namespace tombeck
