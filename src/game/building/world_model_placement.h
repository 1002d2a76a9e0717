#pragma once
// WorldModelPlacement: the game's placement operations on the voxel world
// object (add it to the world's object). It places a house model cell by
// cell, spread over a given time, in two passes over the same cells:
//
//   reserving  every cell becomes the world's hole voxel, the ground under
//              the lowest layer is filled up to it, the box the house takes
//              is measured and recorded as a placed house (SaveDataModel);
//   filling    every cell gets the house's own voxel, turned with the house.
//
// Both run as step routines of the world object: a share of the cells at the
// end of each frame, proportional to the time elapsed, until the duration has
// passed; then the callback. The end of a routine (torches, the site record,
// the callback's document writes, the world's save) is one transaction, so a
// kill leaves either the house's record and the chunks it speaks of, or
// neither.
//
// A routine still running when the application goes to the background or
// quits is finished at once (every cell, then its usual end): the world saves
// at that moment, and a half-laid house in the save would stand beside a
// document that still lists its cells as pending.
//
// The reserving routine never empties a cell of a house already placed (a
// cell inside the area of a footprint the player document records when the
// routine starts): the site test keeps houses apart, and this keeps a house
// whole should a confirmation get past it.
//
// The cell walks and ModelHighlight are usable on their own (tools, tests).
#include <functional>
#include <memory>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/object.h"
#include "engine/routine.h"
#include "game/data/player_records.h"
#include "voxel/model_definition.h"

namespace engine {
class GameObject;
}
namespace voxel {
class Chunk;
class VoxelWorld;
}  // namespace voxel

namespace tombeck {

// Callback of the placement routines: the model and the placement position.
using ModelBuildEvent = std::function<void(voxel::ModelDefinition* model, glm::vec3 position)>;

// A box kept by the caller of the walks and updated by each walk.
struct ModelBounds {
  glm::vec3 center{0};
  glm::vec3 size{1};
};

// A cell a walk wrote.
struct PlacedCell {
  glm::vec3 position{0};
  voxel::Chunk* chunk = nullptr;
  int voxelIndex = -1;
};

class WorldModelPlacement : public engine::Component {
 public:
  static constexpr int kFoundationDepth = 100;    // cells filled below the lowest layer, at most
  static constexpr int kSolidGroundOpacity = 14;  // filling stops at the first voxel above this
  static constexpr int kRandomRotation = 360;     // asks a walk for a random quarter turn

  // The world on this object (or, without one, the scene's world).
  voxel::VoxelWorld* world() const;

  // Starting forms: start the routine on this object and return at once.
  void ModelPlace(glm::vec3 position, voxel::ModelDefinition* model, glm::vec3 modelPreviewPos, float buildDuration,
                  int rotationDegrees, float colorBrightness, bool fitTerrain, ModelBuildEvent callback);
  void ModelPlaceComplete(glm::vec3 position, voxel::ModelDefinition* model, glm::vec3 modelPreviewPos,
                          float buildDuration, int rotationDegrees, float colorBrightness, bool fitTerrain,
                          ModelBuildEvent callback);

  // The reserving routine: holes, ground fill, the site record, the callback.
  engine::Routine ModelPlaceWithDuration(glm::vec3 position, voxel::ModelDefinition* model, glm::vec3 modelPreviewPos,
                                         float buildDuration, int rotationDegrees, float colorBrightness,
                                         bool fitTerrain, ModelBuildEvent callback);
  // The filling routine; modelPreviewPos is not used and no site is recorded.
  engine::Routine ModelPlaceWithDurationComplete(glm::vec3 position, voxel::ModelDefinition* model,
                                                 glm::vec3 modelPreviewPos, float buildDuration, int rotationDegrees,
                                                 float colorBrightness, bool fitTerrain, ModelBuildEvent callback);

  // Cell walks over the cells indexStart..indexEnd of the model's cell list
  // (indexEnd below 0: the last cell; indexStart below 0: the first). Every
  // non-empty cell written extends `bounds`, which ends with whole-number
  // corners. `indices`, when given, receives the non-empty cells written.
  void ModelPlace(glm::vec3 position, const voxel::ModelDefinition* model, ModelBounds& bounds, int rotationDegrees,
                  float colorBrightness, bool fitTerrain, std::vector<PlacedCell>* indices, int indexStart,
                  int indexEnd, bool useUnpopulatedChunks, bool refreshChunks);
  void ModelPlaceComplete(glm::vec3 position, const voxel::ModelDefinition* model, ModelBounds& bounds,
                          int rotationDegrees, float colorBrightness, bool fitTerrain, std::vector<PlacedCell>* indices,
                          int indexStart, int indexEnd, bool useUnpopulatedChunks, bool refreshChunks);

  // The translucent preview of a model at `position`, coloured by the site
  // test (blue-white when free, red otherwise); one object per model,
  // reused. Empty when the world cannot build a mesh for the model.
  engine::GameObject* ModelHighlight(voxel::ModelDefinition* modelDefinition, glm::vec3 position);
  // Lines the preview's cells up with the cells the house will take when the
  // preview object stands where the preview code puts it (anchor less the
  // half-cell correction, turned by `rotationDegrees`). The world's preview
  // mesh has cell (x, y, z) at its local (x, y, z); the preview object holds
  // it as a child shifted by the model's corner, its offsets and one and a
  // half cells up (the house starts one cell above the anchor).
  static void AlignPreview(engine::GameObject* preview, const voxel::ModelDefinition& model, int rotationDegrees);

  // Runs every routine still under way to its end now (see above).
  void FinishRunningPlacements();
  int RunningPlacements() const { return static_cast<int>(running_.size()); }

  // Preview colours: free site, blocked site.
  static constexpr float kPreviewFree[4] = {0.6745098f, 0.7333333f, 1, 1};
  static constexpr float kPreviewBlocked[4] = {1, 0, 0, 1};
  static constexpr float kBlockedThrobHz = 2;
  static constexpr float kBlockedThrobDepth = 0.5f;
  // The taken site's colour at `seconds` of game time: red, throbbing.
  static glm::vec4 BlockedColour(float seconds);

 protected:
  void Start() override;
  void OnDestroy() override;

 private:
  enum class Pass { Reserve, Fill };
  // A routine's arguments and progress, shared with FinishRunningPlacements.
  struct Running {
    Pass pass;
    glm::vec3 position;
    voxel::ModelDefinition* model;
    glm::vec3 modelPreviewPos;
    float buildDuration;
    int rotationDegrees;
    float colorBrightness;
    bool fitTerrain;
    ModelBuildEvent callback;
    int nextIndex = 0;
    int lastIndex = -1;
    ModelBounds bounds;
    bool ended = false;
    // Footprints of the houses placed when a reservation started.
    std::vector<std::shared_ptr<ModelBuilder>> keep;
  };
  void WalkTo(Running& run, int last);
  void End(Running& run);
  void Walk(Pass pass, glm::vec3 position, const voxel::ModelDefinition* model, ModelBounds& bounds,
            int rotationDegrees, float colorBrightness, bool fitTerrain, std::vector<PlacedCell>* indices,
            int indexStart, int indexEnd, bool useUnpopulatedChunks, bool refreshChunks,
            const std::vector<std::shared_ptr<ModelBuilder>>* keep = nullptr);
  engine::Routine PlaceWithDuration(Pass pass, glm::vec3 position, voxel::ModelDefinition* model,
                                    glm::vec3 modelPreviewPos, float buildDuration, int rotationDegrees,
                                    float colorBrightness, bool fitTerrain, ModelBuildEvent callback);
  void FillGround(voxel::VoxelWorld& w, glm::vec3 from, const voxel::VoxelDefinition* type, voxel::Color32 color,
                  bool useUnpopulatedChunks);

  std::vector<std::shared_ptr<Running>> running_;
  engine::Ref<voxel::VoxelWorld> listened_;
  engine::ListenerId saveListener_ = 0;
  bool warnedKeep_ = false;  // one warning per reservation
};

}  // namespace tombeck
