#pragma once
// VoxelBuildMode: the game's build-mode state and the bits of scene that go
// with it. It answers: is the game in build mode (class-wide), is a house
// preview being positioned, is the site under the preview free of the houses
// already placed, how far has the house under construction got. It owns the
// three build-mode notifications, the footprints of placed houses, the
// outline cube on the next cell to build and the progress panel with its
// finish-now price.
//
// Reached through Instance(); nothing keeps a reference to it. On start it
// restores a construction that was under way when the game last stopped; the
// first-person controller must have bound itself to the world by then (it
// binds when it wakes).
//
// Scene wiring: the site test checks this component's own position, so put it
// on an object that moves with the preview (say, a child of the character a
// few cells ahead). Trans_Camera must be a pivot between the first-person
// controller and its camera: the controller poses the camera itself (eye
// height, bob, pitch) relative to its parent every frame, so a pose copied
// onto the camera would be overwritten; copied onto the pivot it holds.
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/event.h"
#include "engine/object.h"
#include "game/data/build_progress.h"
#include "game/data/data_value.h"
#include "game/data/player_records.h"
#include "game/frame/base/singleton.h"
#include "voxel/model_definition.h"

namespace engine {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace engine

namespace tombeck {

using OnBuildMode = engine::Event<>;
using OnNormalMode = engine::Event<>;
using OnBuildModeUpdate = engine::Event<>;

class VoxelBuildMode : public Varnholt::Base::DesignPattern::SceneSingleton<VoxelBuildMode>, public BuildProgress {
 public:
  // The controller the data API reaches through BuildProgress::Instance().
  VoxelBuildMode() { ServedBy<VoxelBuildMode>(); }
  using SceneSingleton<VoxelBuildMode>::Instance;

  // 1.5 gold per pending cell, truncated.
  static constexpr float kFinishPricePerCell = 1.5f;

  static bool IsBuildMode() { return isBuildMode(); }
  bool IsCanBuild() const { return isCanBuild; }

  // Scene-set.
  engine::Ref<engine::GameObject> _OutlineCube;
  engine::Ref<engine::Transform> Trans_NormalMode;
  engine::Ref<engine::Transform> Trans_BuildMode;
  engine::Ref<engine::Transform> Trans_Camera;
  engine::Ref<engine::GameObject> _buildOption;
  engine::Ref<engine::Text> _txt_Complete;
  engine::Ref<engine::Image> _image_fillVoxel;
  engine::Ref<engine::Text> _txt_NumberVoxel;

  // Written by the house shop.
  bool IsPreviewMode = false;
  int NumberModelNowBuild = -1;

  OnNormalMode E_OnNormalMode;
  OnBuildMode E_OnBuildMode;
  OnBuildModeUpdate E_OnBuildModeUpdate;

  // The site test. While a house preview is being positioned: false when the
  // whole area the house would take (SiteArea: its cells' extent with the
  // turn applied, grown by the half cell a footprint leaves out) overlaps the
  // area of a placed house; houses may touch. Without a preview it falls back
  // to this object's (x, z) strictly inside a footprint (edges and NaN free).
  bool IsCanBuildThisPosition();
  // The same test for a given house, placement position (anchor raised by
  // one cell) and quarter turn; the confirmation asks it again.
  bool IsSiteFree(const voxel::ModelDefinition& model, int rotationDegrees, glm::vec3 position) const;
  void OnCompletePosition(glm::vec3 position, bool isComplete) override;
  void SetupBuildOption(int numberTotal, int numberBuiled) override;
  void HideBuildOption() override;

  void OnChange_BuildMode();
  void OnChange_NormalMode();
  void OnUpdate_BuildMode();
  void OnTrigger_OnChange_PlayerBuilder(const DataValue& value);

  const std::vector<std::shared_ptr<ModelBuilder>>& modelBounds() const { return modelBounds_; }
  bool isCanBuildHere() const { return isCanBuildHere_; }
  // The finish-now price the last SetupBuildOption computed.
  int finishPrice() const { return finishPrice_; }

  // The mode is shared by every instance and outlives the scene (it is the
  // running engine's): each visit to the game scene starts in normal mode.
  static void ResetToNormalMode() { isBuildMode() = false; }

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  void RestoreConstruction(const PlayerBuilder& builder);

  struct ModeSlot {
    bool isBuildMode = false;
  };
  static bool& isBuildMode() { return engine::ClassWide<ModeSlot>().isBuildMode; }
  bool isCanBuild = true;
  std::vector<std::shared_ptr<ModelBuilder>> modelBounds_;
  engine::Ref<engine::Transform> _tr;
  bool isCanBuildHere_ = true;
  int finishPrice_ = 0;
  bool registered_ = false;
};

}  // namespace tombeck
