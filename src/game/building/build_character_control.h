#pragma once
// BuildCharacterControl: the game's first-person character controller. It
// adds the build operations to the voxel world's controller and gates the
// controller's own behaviour while the game is in build mode:
//
//   DoBuild          voxel (the tap placement into a pending cell of the house
//                    under construction, or free building), torch, model (the
//                    house preview and its confirmation), general (throw)
//   preview          ModelBuildPreviewUpdate (every frame), ShowModelBuildPreviewGo
//                    (resume after a restart), ModelPreviewCancel, HidePreview
//   construction     FinishBuilding (the reservation's callback), completion by
//                    tapping, DoBuildComplete (finish now) and FinishBuildComplete
//   gates            aim from the view centre, run speed and frozen look in
//                    build mode, never in water in build mode, the build-mode
//                    update on each ground-movement step while previewing, the
//                    fire press that cancels a preview, un-building on a hit
//                    (the cell emptied; a built cell is struck from as far
//                    as a tap builds)
//
// States: idle (no preview, nothing under construction), positioning (the
// preview follows the crosshair), under construction (from confirmation to
// completion or abandonment; restored at start-up from the player document).
//
// Every change to a house under construction and the document write that
// records it are committed together (WorldDocumentTransaction).
//
// Completion guard: a construction is completed once. Each construction gets
// a number of its own (confirmation or restore) and loses it at its end
// (completion, abandonment); the 2 s fill of finish now remembers the number
// it was started for and its end completes only that construction. A tap or
// a hit while the fill runs first brings the fill to its end (every block
// laid, the house paid, one save), and is spent on it: the save never holds
// fill blocks in cells the document still lists as pending.
#include <memory>
#include <string>

#include <glm/vec3.hpp>

#include "engine/object.h"
#include "game/data/player_records.h"
#include "voxel/first_person_controller.h"
#include "voxel/model_definition.h"

namespace tombeck {

class DataAPIController;
class WorldModelPlacement;

class BuildCharacterControl : public voxel::FirstPersonController {
 public:
  static constexpr float kReservationDuration = 0.5f;
  static constexpr float kFillDuration = 2.0f;
  static constexpr float kNudgeDistanceSquared = 0.25f;

  // The scene's first-person controller, when it is this one.
  static BuildCharacterControl* Instance();

  // Build state.
  bool modelBuildPreview = false;
  voxel::ModelDefinition* modelBuildItem = nullptr;
  bool modelBuildInProgress = false;
  glm::vec3 modelBuildPreviewPosition{0};
  int modelBuildRotation = 0;  // 0, 90, 180 or 270
  engine::Ref<engine::GameObject> modelBuildPreviewGO;
  int xAxis = 0;  // 1 when the model's sizeX is even
  int zAxis = 0;  // 1 when the model's sizeZ is even
  glm::vec3 previewVector{0.5f, 0.5f, 0.5f};
  // Gold the HUD's finish-now button took for the fill under way. It is
  // charged with the house's reward when the fill ends, in the same save, so
  // a game ended during the 2 s fill keeps its gold with its unfinished house.
  int finishNowPrice = 0;
  // The build record as the last successful hit read it.
  std::shared_ptr<PlayerBuilder> playerBuilder;

  bool IsBuildProgress() const { return modelBuildInProgress; }

  void DoBuild(glm::vec3 camPos, glm::vec3 forward, glm::vec3 hintedPlacePos, int modelItems) override;
  void ModelBuildPreviewUpdate();
  void ShowModelBuildPreviewGo(glm::vec3 pos, int modelRotation, int numbermodelBuildItem);
  bool ModelPreviewCancel();
  void HidePreview();
  // The shop's rotate button: a quarter turn, back to 0 at a full turn.
  void RotatePreview();

  void FinishBuilding(voxel::ModelDefinition* modelDefinition, glm::vec3 position);
  void DoBuildComplete();
  // Completes the construction under way (nothing when none is).
  void FinishBuildComplete(voxel::ModelDefinition* modelDefinition, glm::vec3 position);
  // The number of the construction under way (see the completion guard).
  int constructionNumber() const { return construction_; }
  bool IsFilling() const { return fillFor_ >= 0; }

  // Gates.
  float GetInput() override;
  bool IsLookFrozen() const override;
  // In build mode the view is the build pose alone: the player's pitch at
  // entry must not tilt it further (looking far down it turned the view
  // upside down and reserved the house behind the player).
  float ViewPitch() const override;
  voxel::Ray GetAimRay() const override;
  bool IsWaterAllowed() const override;
  bool ConsumeFirePress() override;
  // A hit on a built cell of the house under construction reaches as far as
  // a tap builds (kBuildReach); any other voxel, hitRange.
  float HitReach() const override;
  bool IsWithinHitReach(const voxel::VoxelHitInfo& hit) const override;
  void OnVoxelHit(const voxel::VoxelHitInfo& hit) override;

 protected:
  void OnGroundMovementStep() override;
  void OnWorldBound() override;
  void OnFrameUpdate() override;

 private:
  void ModelBranch(const voxel::InventoryItem& held);
  void TapPlacement(glm::vec3 camPos, glm::vec3 forward, const voxel::InventoryItem& held);
  void CompleteByTapping();
  struct Rewards {
    int gold = 0;
    std::string name;
  };
  Rewards PayHouse(DataAPIController& api, int charge);
  void SetPreviewAxes(const voxel::ModelDefinition& model);
  void ShowPreviewAt(voxel::ModelDefinition* model, glm::vec3 anchor, int rotationDegrees);
  void EndConstructionView();
  glm::vec3 PreviewWorldPosition() const;
  WorldModelPlacement* Placement() const;
  void FinishFill(int construction, voxel::ModelDefinition* model, glm::vec3 position);
  // Ends a running fill now; true when there was one.
  bool HurryFill();

  int construction_ = 0;
  int fillFor_ = -1;  // the construction the running fill finishes, -1 when none runs
};

}  // namespace tombeck
