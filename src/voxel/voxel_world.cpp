#include "voxel/voxel_world.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "voxel/chunk_mesher.h"
#include "voxel/item_object.h"
#include "voxel/model_loader.h"
#include "voxel/simple_body.h"
#include "voxel/world_lighting.h"

namespace voxel {
namespace {

// The one the accessor answers with: the running engine's.
struct WorldFound {
  engine::Ref<VoxelWorld> world;
};
engine::Ref<VoxelWorld>& Slot() { return engine::ClassWide<WorldFound>().world; }

}  // namespace

VoxelWorld* VoxelWorld::Instance() { return Slot().Get(); }

void VoxelWorld::Awake() {
  Slot() = this;
  Init();
}

void VoxelWorld::Init() {
  if (initialized_) return;
  initialized_ = true;
  Slot() = this;
  types_ = VoxelDefinitions::WithDefaults();
  default_voxel_ = types_.Find(settings.defaultVoxel);
  chunks_.SetTerrain(std::make_unique<TerrainGenerator>(settings.terrain, types_));
  random_.seed(settings.terrain.seed);
  previewMaterial = std::make_shared<Material>(Material{"Preview", {1, 1, 1, 1}, true, kPreviewOpacity});
  InitModels();
  InitItems();
  InitStore();
}

void VoxelWorld::InitModels() {
  if (settings.modelList.empty()) return;
  const std::string path = engine::Resources::AssetFile(settings.modelList);
  try {
    models = LoadModelList(path, types_);
  } catch (const ModelLoadError& e) {
    // The list must stay aligned with the house table: without one model the
    // rows after it would name the wrong houses, so none is offered.
    engine::Debug::LogError(std::string("house models not loaded: ") + e.what());
    models.clear();
  }
  // This runs before InitItems, so types that only a model brings get an inventory item too.
  for (const auto& m : models) AddVoxelDefinitions(*m);
}

void VoxelWorld::InitItems() {
  items.clear();
  // Counting starts at 1: type index 0 gets no item.
  for (std::uint16_t i = 1; i < types_.Count(); ++i) {
    VoxelDefinition* type = types_.Get(i);
    items.push_back(std::make_shared<ItemDefinition>(
        ItemDefinition{type->name, ItemCategory::Voxel, type, nullptr, type->topColor, type->placeSound, "pickup"}));
  }
  items.push_back(std::make_shared<ItemDefinition>(
      ItemDefinition{"Torch", ItemCategory::Torch, nullptr, nullptr, {255, 204, 96}, "place_torch", "pickup"}));
  items.push_back(std::make_shared<ItemDefinition>(
      ItemDefinition{"Ball", ItemCategory::General, nullptr, nullptr, {220, 60, 60}, "throw", "pickup"}));
  modelItems.clear();
  for (const auto& m : models) {
    // The definition holds only a raw pointer to the model. Ownership stays in `models`, so that
    // list must not be cleared while these items are in use.
    auto def = std::make_shared<ItemDefinition>(
        ItemDefinition{m->name, ItemCategory::Model, nullptr, m.get(), kWhite, "place_model", ""});
    items.push_back(def);
    modelItems.push_back({def, 1});
  }
}

void VoxelWorld::InitStore() {
  auto& engine = engine::Engine::Instance();
  if (settings.saveFileName.empty()) return;
  if (!engine.HasStorage() && engine.app().dataDir.empty()) return;  // nowhere to save
  try {
    // The document of the saved game could not be read: its chunks are not
    // shown either (they would stand in a new game), and nothing is saved.
    if (engine.app().savedGameUnused) throw engine::StorageError("the saved game is not used this run");
    // A read or write the disk failed once is tried again before the save is
    // given up for this run (loading twice applies the same rows twice).
    for (int attempt = 1;; ++attempt) {
      try {
        store_ = std::make_unique<ChunkStore>(engine.storage(), settings.saveFileName);
        revision_counter_ = std::max(revision_counter_, store_->MaxRevision());
        if (settings.loadSavedGame) LoadGame();
        break;
      } catch (const engine::StorageError& e) {
        if (attempt == 3 || engine::AlreadyRetried(e)) throw;
      }
    }
    if (settings.saveWithPreferences) {
      companion_store_ = &engine.prefs();
      companion_id_ = companion_store_->AddCompanionWriter(ChunkSaveWriter());
    }
  } catch (const engine::StorageError& e) {
    engine::Debug::LogError(std::string("voxel world save unavailable: ") + e.what());
    store_.reset();
    // A document saved without the chunks it speaks of would list built cells
    // that the next start does not find: while the world cannot save, the
    // writes it would have joined fail too (and are retried by their owners).
    if (settings.saveWithPreferences && engine.HasStorage() && !companion_store_) {
      companion_store_ = &engine.prefs();
      companion_id_ = companion_store_->AddCompanionWriter([why = std::string(e.what())](engine::Storage&) {
        throw engine::StorageError("voxel world save unavailable: " + why);
      });
    }
  }
}

void VoxelWorld::Start() {
  started_ = true;
  OnStarted.Invoke();
}

void VoxelWorld::OnDestroy() {
  if (companion_store_ && engine::Engine::Instance().HasStorage())
    companion_store_->RemoveCompanionWriter(companion_id_);
  companion_store_ = nullptr;
  if (Slot().Get() == this) Slot().Reset();
}

void VoxelWorld::OnApplicationPause(bool paused) {
  if (!paused) return;
  OnBeforeAppSave.Invoke();
  SaveGame();
}

void VoxelWorld::OnApplicationQuit() {
  OnBeforeAppSave.Invoke();
  SaveGame();
}

void VoxelWorld::AddVoxelDefinitions(const ModelDefinition& model) {
  for (const auto& t : model.types)
    if (!types_.Contains(t.get())) types_.Add(t);
}

// ---------------------------------------------------------------- lookups

VoxelSample VoxelWorld::Sample(Cell cell) const {
  const std::optional<Voxel> v = map_.VoxelAt(cell);
  // A missing chunk reads as empty, the same as air. Code that must tell the two apart asks
  // IsLoaded, as BlocksBody does.
  if (!v) return {};
  return {static_cast<VoxelContent>(v->hasContent), types_.Get(v->typeIndex)};
}

bool VoxelWorld::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, VoxelHitInfo& hit,
                         RayFilter filter) {
  // The qualified name picks the free function, which sees the world only as a VoxelQuery; the
  // member of the same name would hide it. The chunk, index and voxel of the hit are therefore
  // filled in afterwards, without creating a chunk.
  if (!voxel::RayCast(*this, origin, direction, maxDistance, hit, filter)) return false;
  map_.GetVoxelIndex(hit.cell, hit.chunk, hit.voxelIndex, false);
  if (hit.chunk) hit.voxel = hit.chunk->voxel(hit.voxelIndex);
  return true;
}

int VoxelWorld::RandomRange(int minInclusive, int maxExclusive) {
  // The distribution needs a minimum no greater than its maximum, so an empty or reversed range
  // gives minInclusive without drawing a number. RandomRange(2, 5) yields 2, 3 or 4.
  if (maxExclusive <= minInclusive) return minInclusive;
  return std::uniform_int_distribution<int>(minInclusive, maxExclusive - 1)(random_);
}

float VoxelWorld::Random01() { return std::uniform_real_distribution<float>(0, 1)(random_); }

std::shared_ptr<ItemDefinition> VoxelWorld::GetItemDefinition(const std::string& name) const {
  for (const auto& i : items)
    if (i->name == name) return i;
  return nullptr;
}

std::shared_ptr<ItemDefinition> VoxelWorld::ItemForVoxel(const VoxelDefinition* type) const {
  for (const auto& i : items)
    if (i->category == ItemCategory::Voxel && i->voxelType == type) return i;
  return nullptr;
}

void VoxelWorld::PlaySound(const std::string& name, glm::vec3 position) {
  if (!name.empty()) OnSound.Invoke(name, position);
}

// ---------------------------------------------------------------- frame work

void VoxelWorld::Update() {
  if (settings.generateAroundAnchor)
    view_.Generate(settings.maxChunksPerFrame, settings.viewDistance, settings.viewDistanceVertical);
}

void VoxelWorld::LateUpdate() { ProcessRefreshes(settings.maxChunksPerFrame); }

void VoxelWorld::GenerateAroundAnchorNow() {
  refresh_.LightGroup(-1);  // a group still being lit first: the new one waits for it
  view_.Generate(-1, settings.viewDistance, settings.viewDistanceVertical);
  ProcessRefreshes(-1);
}

void VoxelWorld::ProcessRefreshes(int meshBudget) {
  refresh_.Run(meshBudget, meshBudget < 0 ? -1 : settings.maxChunksLitPerFrame, view_.AnchorChunk());
}

void VoxelWorld::RefreshWork::Light(Chunk& chunk) {
  ++chunk.lightRevision;
  chunk.Set(ChunkFlags::Lit);
  LightChunk(world.map_, *world.chunks_.terrain(), chunk);
}

void VoxelWorld::RefreshWork::SpreadLight(const std::vector<Chunk*>& from,
                                          const std::unordered_set<const Chunk*>& members) {
  SpreadLightAcross(world.map_, from, members);
}

void VoxelWorld::MeshChunk(Chunk* chunk) {
  // The mesher returns at once for open sky and buried rock, and after one
  // pass over the cells for any other chunk without a block or torch.
  auto mesh = std::make_shared<const ChunkMesh>(MeshGreedy(map_, types_, *chunk));
  chunk->mesh = mesh;
  ++chunk->meshRevision;
  chunk->Set(ChunkFlags::Rendered);
  // The chunk's scene object carries no component of its own: its mesh is
  // drawn from the chunk, and thousands of chunks would otherwise cost every
  // frame of the engine's a call each, whatever happens in the world.
  if (settings.createChunkObjects && !mesh->empty() && !chunk->gameObject) {
    auto* go = engine::Engine::Instance().CreateGameObject("Chunk", transform());
    go->transform()->SetPosition(glm::vec3(chunk->origin()));
    chunk->gameObject = go;
  }
  OnChunkRendered.Invoke(chunk);
}

// ---------------------------------------------------------------- models and thrown items

void VoxelWorld::ModelPlace(glm::vec3 position, const ModelDefinition* model, int rotationDegrees) {
  if (!model) return;
  AddVoxelDefinitions(*model);
  edit_.ModelPlace(position, model, rotationDegrees, default_voxel_);
}

engine::GameObject* VoxelWorld::ModelCreatePreviewObject(const ModelDefinition* model) {
  if (!model || model->cells.empty()) return nullptr;
  auto mesh = std::make_shared<const ChunkMesh>(MeshGreedy(BuildModelVolume(*model, default_voxel_)));
  if (mesh->empty()) return nullptr;
  auto* go = engine::Engine::Instance().CreateGameObject("Preview " + model->name);
  auto* renderer = go->AddComponent<VoxelMeshRenderer>();
  renderer->SetMesh(mesh);
  renderer->sharedMaterial = previewMaterial;
  return go;
}

void VoxelWorld::ItemThrow(glm::vec3 position, glm::vec3 direction, float velocity, const InventoryItem& item) {
  if (!item.item) return;
  auto* go = engine::Engine::Instance().CreateGameObject("Item " + item.item->name);
  go->transform()->SetPosition(position);
  auto* obj = go->AddComponent<ItemObject>();
  obj->item = {item.item, 1};
  auto* body = go->AddComponent<SimpleBody>();
  body->world = this;
  body->halfSize = glm::vec3(obj->halfSize);
  const float len = glm::length(direction);
  body->velocity = len > 0 ? direction / len * velocity : glm::vec3(0);
  auto* r = go->AddComponent<VoxelMeshRenderer>();
  Voxel v;
  v.hasContent = 1;
  v.color = item.item->color;
  r->SetMesh(CubeMesh(v, nullptr));
  go->transform()->SetLocalScale(glm::vec3(obj->halfSize * 2));
  PlaySound(item.item->useSound, position);
}

// ---------------------------------------------------------------- save

bool VoxelWorld::SaveGame() {
  if (!store_) return false;
  try {
    // Saved with the preferences, the chunks go with the document's values
    // that are not stored yet: never without the document that speaks of them.
    if (companion_store_)
      companion_store_->Flush();
    else
      store_->Save(map_.All(), types_);
    return true;
  } catch (const engine::StorageError& e) {
    engine::ReportSaveFailure("voxel world not saved", e);
    return false;
  }
}

int VoxelWorld::LoadGame() {
  if (!store_) return 0;
  auto result = store_->Load(types_, [&](ChunkCoord coord, const DecodedChunk& decoded, std::uint64_t revision) {
    Chunk* chunk = map_.GetOrCreateChunk(coord);
    ApplyDecoded(decoded, *chunk);
    // All three revision marks get the stored number, so a loaded chunk does not count as changed
    // until Touch gives it a higher one.
    chunk->SetRevision(revision);
    chunk->SetSavedRevision(revision);
    chunk->writtenRevision = revision;
    // Chunks not rendered yet need no request here: GenerateAround picks them up when they come
    // into view. Only one already on show must be drawn again.
    if (chunk->isRendered()) RequestRefresh(chunk);
  });
  for (const auto& bad : result.bad)
    engine::Debug::LogError("voxel save '" + store_->saveName() + "': chunk (" + std::to_string(bad.coord.x) + ", " +
                            std::to_string(bad.coord.y) + ", " + std::to_string(bad.coord.z) + ") is unreadable (" +
                            bad.reason +
                            "); kept in voxel_chunks_unreadable, it is generated from the terrain instead");
  return result.loaded;
}

engine::KeyValueStore::CompanionWriter VoxelWorld::ChunkSaveWriter() {
  // The writer can outlive the world, so it holds a Ref instead of `this` and does nothing once
  // the world or its store is gone. A StorageError from Save is not caught here, unlike in
  // SaveGame, and passes to whoever runs the writer.
  engine::Ref<VoxelWorld> self(this);
  return [self](engine::Storage&) {
    if (VoxelWorld* w = self.Get(); w && w->store_) w->store_->Save(w->map_.All(), w->types_);
  };
}

}  // namespace voxel
