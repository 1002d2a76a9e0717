#pragma once
// VoxelWorld: the world object. It owns the voxel types, the chunks, the
// ordered model list with its items, the save of modified chunks, and the
// parts that do the world's work, each reached through the operations below:
// - WorldChunks: chunks found and made by position, with their terrain;
// - ViewArea: the chunks around the anchor (the player), made a budget a
//   frame and handed to the scheduler to light and mesh;
// - ChunkRefreshScheduler: when each chunk is lit and meshed (requests
//   merged per frame, the view area's group); the light is world_lighting's,
//   the mesh chunk_mesher's;
// - WorldEditor: writing cells (set, place, destroy, torches, models);
// - WorldPlaceholders: voxels being worn down or turned loose.
//
// Lifecycle: Awake initialises everything from `settings` (set them before the
// object's batch ends), loads the model list and, when asked to, the saved
// chunks. Start raises OnStarted, on which the input bases woken with the
// world start (InputController). Update generates chunks around the anchor;
// LateUpdate performs the refreshes requested this frame: all of them are lit
// first, then meshed, so each mesh sees its neighbours' final light. The
// application pausing or quitting saves the modified chunks.

// Grid: voxel centres at integer coordinates, cell (i, j, k) spans
// [i - 0.5, i + 0.5) on each axis (see grid.h).
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/component.h"
#include "engine/event.h"
#include "engine/player_prefs.h"
#include "engine/transform.h"
#include "voxel/chunk_refresh_scheduler.h"
#include "voxel/chunk_store.h"
#include "voxel/item_definition.h"
#include "voxel/mesh_renderer.h"
#include "voxel/model_definition.h"
#include "voxel/raycast.h"
#include "voxel/terrain_generator.h"
#include "voxel/view_area.h"
#include "voxel/voxel_map.h"
#include "voxel/voxel_query.h"
#include "voxel/world_chunks.h"
#include "voxel/world_editor.h"
#include "voxel/world_placeholders.h"

namespace voxel {

class VoxelPlaceholder;

struct WorldSettings {
  TerrainSettings terrain;
  int viewDistance = 4;           // chunks around the anchor, horizontally
  int viewDistanceVertical = 2;   // chunks above and below the anchor's chunk
  int maxChunksPerFrame = 8;      // generated, and first meshed, per frame, nearest first
  int maxChunksLitPerFrame = 32;  // first lit per frame, top layer first (most are sky or rock: cheap)
  bool generateAroundAnchor = true;
  bool createChunkObjects = true;      // a scene object per chunk with faces (its mesh is drawn from the chunk)
  std::string saveFileName = "world";  // rows of this name in the game's database; empty: no save
  bool loadSavedGame = true;
  bool saveWithPreferences = true;             // join every preference-store write (the player document)
  std::string modelList = "models/index.txt";  // below the assets folder; empty: no models
  std::string defaultVoxel = "Dirt";           // for model cells without a type
  bool unlimitedBuilding = false;              // placing consumes nothing
  float damageDuration = 2;                    // seconds before a damaged voxel heals
  float buildDistance = 30;                    // reach of the crosshair

  // Flat ground without trees or grass, nothing generated around the anchor
  // and no chunk objects: a world that tools and tests fill by hand.
  void MakeBareFlat() {
    terrain.flat = true;
    terrain.treeChance = 0;
    terrain.grassChance = 0;
    generateAroundAnchor = false;
    createChunkObjects = false;
  }
};

class VoxelWorld : public engine::Component, public VoxelQuery {
 public:
  WorldSettings settings;

  // The world of the running scene (the last one woken), or nullptr.
  static VoxelWorld* Instance();

  // Idempotent; Awake calls it.
  void Init();
  bool isInitialized() const { return initialized_; }

  // ---- types
  VoxelDefinitions& voxelDefinitions() { return types_; }
  const VoxelDefinitions& voxelDefinitions() const { return types_; }
  VoxelDefinition* GetVoxelDefinition(const std::string& name) const { return types_.Find(name); }
  VoxelDefinition* defaultVoxel() const { return default_voxel_; }
  bool IsVoxelDefinitionKnown(const VoxelDefinition* d) const { return types_.Contains(d); }
  void AddVoxelDefinition(std::shared_ptr<VoxelDefinition> d) { types_.Add(std::move(d)); }
  // Registers the types a model uses that the world does not know yet.
  void AddVoxelDefinitions(const ModelDefinition& model);

  // ---- chunks and lookups
  VoxelMap& map() { return map_; }
  const VoxelMap& map() const { return map_; }
  // The chunk holding `position`, or nullptr when it does not exist.
  Chunk* GetChunk(glm::vec3 position) const { return map_.ChunkAt(position); }
  // The chunk holding `position`, made and its terrain generated when missing.
  Chunk* GetOrGenerateChunk(glm::vec3 position) { return chunks_.GetOrGenerateChunk(position); }
  // The chunk holding `position`, made empty (without terrain) when missing.
  Chunk* GetOrCreateEmptyChunk(glm::vec3 position) { return chunks_.GetOrCreateEmptyChunk(position); }
  // Chunk and voxel index of `position`; a chunk made here gets its terrain.
  bool GetVoxelIndex(glm::vec3 position, Chunk*& chunk, int& voxelIndex, bool createChunkIfNotExists = true) {
    return chunks_.GetVoxelIndex(position, chunk, voxelIndex, createChunkIfNotExists);
  }
  void EnsurePopulated(Chunk& chunk) { chunks_.EnsurePopulated(chunk); }
  VoxelSample Sample(Cell cell) const override;
  bool IsLoaded(Cell cell) const override { return chunks_.IsLoaded(cell); }
  // Height of the terrain's top solid cell in a column (before any change).
  int TerrainHeight(int x, int z) const { return chunks_.TerrainHeight(x, z); }
  const VoxelDefinition* TypeOf(const Voxel& v) const { return types_.Get(v.typeIndex); }

  // ---- writing voxels (no refresh: ask for one)
  void VoxelSet(Chunk* chunk, int voxelIndex, const VoxelDefinition* type, Color32 color) {
    edit_.Set(chunk, voxelIndex, type, color);
  }
  // The hole voxel: no type, content marker 2. Terrain generation leaves it empty.
  static Voxel HoleVoxel() { return WorldEditor::HoleVoxel(); }
  void VoxelSetHole(Chunk* chunk, int voxelIndex) { edit_.SetHole(chunk, voxelIndex); }
  void SetChunkModified(Chunk* chunk) { edit_.SetModified(chunk); }
  void SetChunkWithoutTrees(Chunk* chunk) { chunk->Set(ChunkFlags::WithoutTrees); }
  // Refreshing (lighting and meshing) is merged per chunk and done once, at
  // the end of the frame; see ChunkRefreshScheduler.
  void RequestRefresh(Chunk* chunk) { refresh_.Request(chunk); }
  // The chunk and the rendered chunks across its faces (their border faces).
  void RequestRefreshWithFaceNeighbours(Chunk* chunk) { refresh_.RequestWithFaceNeighbours(chunk); }
  // The chunks beyond the cell at `local` in `chunk` that a change of it shows
  // in: those across its faces, edges and corners when it lies on them.
  void RequestRefreshBeyond(Chunk* chunk, glm::ivec3 local) { edit_.RequestRefreshBeyond(chunk, local); }
  // Lighting and meshing of this chunk alone now, against its neighbours as
  // they stand, outside the frame loop (tools, tests).
  void RefreshNow(Chunk* chunk) { refresh_.RefreshNow(chunk); }
  int PendingRefreshCount() const { return refresh_.PendingRequestCount(); }
  // Chunks the view area brought that are still to light or to mesh.
  int PendingViewAreaCount() const { return refresh_.PendingGroupCount(); }

  // ---- placing and removing, refreshed
  // Sets the voxel with a tint and a rotation (quarter turns, upper flag bits).
  // `amount` is the fill level of water (0..1); other types ignore it.
  bool VoxelPlace(glm::vec3 position, const VoxelDefinition* type, bool playSound, Color32 tintColor, float amount = 1,
                  int rotation = 0, bool refresh = true) {
    return edit_.Place(position, type, playSound, tintColor, amount, rotation, refresh);
  }
  // A type without sound, in its own tint.
  bool VoxelSetType(glm::vec3 position, const VoxelDefinition* type, bool refresh = true) {
    return type && edit_.Place(position, type, false, type->tintColor, 1, 0, refresh);
  }
  bool VoxelDestroy(glm::vec3 position, bool playSound = true) { return edit_.Destroy(position, playSound); }
  // A placement made with its sound, one the player sees happen (BlockPopIn).
  engine::Event<Cell> OnBlockPlaced;
  // Would a voxel of this type, turned `rotation` quarter turns, overlap a body?
  // Every type fills its whole cell here, whatever its turn.
  bool VoxelOverlaps(glm::vec3 position, const VoxelDefinition* type, int /*rotation*/) const {
    return edit_.Overlaps(position, type);
  }
  void RegisterBody(const VoxelBody* body) { edit_.RegisterBody(body); }
  void UnregisterBody(const VoxelBody* body) { edit_.UnregisterBody(body); }

  // ---- torches
  // Fixes a torch to the face the ray hit; false on a ceiling, in a solid cell
  // or against nothing solid.
  bool TorchAttach(const VoxelHitInfo& hit, bool refreshChunks = true) { return edit_.TorchAttach(hit, refreshChunks); }
  bool TorchRemove(Cell cell, bool refreshChunks = true) { return edit_.TorchRemove(cell, refreshChunks); }
  bool HasTorch(Cell cell) const { return edit_.HasTorch(cell); }
  void ModelPlaceTorches(glm::vec3 position, const ModelDefinition* model, int rotationDegrees) {
    edit_.ModelPlaceTorches(position, model, rotationDegrees);
  }

  // ---- rays, items, chance
  bool RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, VoxelHitInfo& hit,
               RayFilter filter = RayFilter::Solid);
  void ItemThrow(glm::vec3 position, glm::vec3 direction, float velocity, const InventoryItem& item);
  int RandomRange(int minInclusive, int maxExclusive);
  float Random01();

  // ---- models
  std::vector<std::shared_ptr<ModelDefinition>> models;  // the house table's order
  std::vector<InventoryItem> modelItems;                 // one Model item per model, same order
  // A mesh object built from the model's cells (zero offset, unit scale: cell
  // (x, y, z) is centred on local (x, y, z)), drawn with the preview material.
  engine::GameObject* ModelCreatePreviewObject(const ModelDefinition* model);
  // Writes every cell of the model at once (turned by a quarter-turn rotation,
  // cells marked empty become holes) with its torches, refreshed.
  void ModelPlace(glm::vec3 position, const ModelDefinition* model, int rotationDegrees);
  std::shared_ptr<Material> previewMaterial;      // one colour shared by every preview
  static constexpr float kPreviewOpacity = 0.7f;  // the preview shows the ground through it
  engine::Event<const ModelDefinition*, glm::vec3> OnModelBuildStart;
  engine::Event<const ModelDefinition*, glm::vec3> OnModelBuildEnd;
  // Raised when the application goes to the background or quits, just before
  // the world saves: work spread over frames that would leave the save
  // half-done (a house being laid in) finishes here.
  engine::Event<> OnBeforeAppSave;

  // ---- items
  std::vector<std::shared_ptr<ItemDefinition>> items;
  std::shared_ptr<ItemDefinition> GetItemDefinition(const std::string& name) const;
  std::shared_ptr<ItemDefinition> ItemForVoxel(const VoxelDefinition* type) const;

  // ---- sound: names and places; the host plays them
  engine::Event<const std::string&, glm::vec3> OnSound;
  void PlaySound(const std::string& name, glm::vec3 position);

  // ---- damage, placeholders, dynamic voxels
  // Wears the voxel down; it is destroyed when its resistance is used up.
  // Returns the damage taken (0 for nothing or an unbreakable voxel).
  int VoxelDamage(const VoxelHitInfo& hit, int damage, bool playSound = true) {
    return placeholders_.Damage(hit, damage, playSound);
  }
  VoxelPlaceholder* GetVoxelPlaceholder(Chunk* chunk, int voxelIndex, bool createIfNotExists) {
    return placeholders_.Get(chunk, voxelIndex, createIfNotExists);
  }
  // Turns the voxel into a loose block that falls; it becomes an ordinary voxel
  // again when its chunk is far or out of view.
  VoxelPlaceholder* VoxelGetDynamic(glm::vec3 position) { return placeholders_.MakeDynamic(position); }
  bool VoxelCancelDynamic(VoxelPlaceholder* placeholder) { return placeholders_.CancelDynamic(placeholder); }

  // ---- save of modified chunks
  ChunkStore* store() { return store_.get(); }
  // Writes the modified chunks changed since the last save. False when there
  // is no save or it failed (the chunks stay due).
  bool SaveGame();
  // Replaces generated chunks by their saved form; bad rows are logged by
  // position and the chunk regenerated. Returns the chunks loaded.
  int LoadGame();
  // For the player document's transaction: writes the chunks due.
  engine::KeyValueStore::CompanionWriter ChunkSaveWriter();

  // ---- the anchor chunks are generated around (the player), and the frame
  void SetAnchor(engine::Transform* anchor) { view_.SetAnchor(anchor); }
  engine::Transform* anchor() const { return view_.anchor(); }
  // Generates and refreshes chunks around the anchor until none is missing
  // within the view distance (start-up, tests).
  void GenerateAroundAnchorNow();

  engine::Event<Chunk*> OnChunkRendered;
  // Raised once, when the world starts (after every object woken with it
  // is awake); isStarted() answers from then on.
  engine::Event<> OnStarted;
  bool isStarted() const { return started_; }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  void InitItems();
  void InitModels();
  void InitStore();
  // The frame's refresh work; the view area's group meshed up to
  // `meshBudget` (all when negative).
  void ProcessRefreshes(int meshBudget);
  void MeshChunk(Chunk* chunk);

  bool initialized_ = false;
  bool started_ = false;
  VoxelDefinitions types_;
  VoxelDefinition* default_voxel_ = nullptr;
  VoxelMap map_;
  std::unique_ptr<ChunkStore> store_;
  int companion_id_ = 0;
  engine::KeyValueStore* companion_store_ = nullptr;
  std::uint64_t revision_counter_ = 0;
  // The scheduler's view of the world: its terrain, light and meshes.
  struct RefreshWork final : ChunkRefreshWork {
    explicit RefreshWork(VoxelWorld& w) : world(w) {}
    void Populate(Chunk& chunk) override { world.chunks_.EnsurePopulated(chunk); }
    void Light(Chunk& chunk) override;
    void SpreadLight(const std::vector<Chunk*>& from, const std::unordered_set<const Chunk*>& members) override;
    void Mesh(Chunk& chunk) override { world.MeshChunk(&chunk); }
    VoxelWorld& world;
  };
  RefreshWork refresh_work_{*this};
  ChunkRefreshScheduler refresh_{map_, refresh_work_};
  WorldChunks chunks_{map_, refresh_};
  ViewArea view_{map_, refresh_, refresh_work_};
  WorldPlaceholders placeholders_{*this};
  WorldEditor edit_{{map_, chunks_, types_, *this, refresh_, placeholders_, revision_counter_, OnSound, OnBlockPlaced}};
  std::mt19937 random_;
};

}  // namespace voxel
