#include "voxel/voxel_world.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "voxel/chunk_mesher.h"
#include "voxel/input_controller.h"
#include "voxel/model_loader.h"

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
  terrain_ = std::make_unique<TerrainGenerator>(settings.terrain, types_);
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
  for (const auto& m : models) AddVoxelDefinitions(*m);
}

void VoxelWorld::InitItems() {
  items.clear();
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
  for (InputController* input : engine::Engine::Instance().FindObjectsOfType<InputController>())
    input->InitializeOnce();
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

Chunk* VoxelWorld::GetOrGenerateChunk(glm::vec3 position) {
  bool created = false;
  Chunk* chunk = map_.GetOrCreateChunk(ChunkOf(CellOf(position)), &created);
  if (created) EnsurePopulated(*chunk);
  return chunk;
}

Chunk* VoxelWorld::GetOrCreateEmptyChunk(glm::vec3 position) {
  return map_.GetOrCreateChunk(ChunkOf(CellOf(position)));
}

bool VoxelWorld::GetVoxelIndex(glm::vec3 position, Chunk*& chunk, int& voxelIndex, bool createChunkIfNotExists) {
  chunk = createChunkIfNotExists ? GetOrGenerateChunk(position) : GetChunk(position);
  if (!chunk) {
    voxelIndex = -1;
    return false;
  }
  voxelIndex = VoxelIndex(LocalOf(CellOf(position)));
  return true;
}

void VoxelWorld::EnsurePopulated(Chunk& chunk) {
  if (chunk.isPopulated()) return;
  terrain_->Generate(chunk);
  // Neighbours meshed before this chunk existed showed their border faces.
  for (const glm::ivec3& n : kFaceNormals)
    if (Chunk* other = map_.GetChunk(chunk.coord() + n); other && other->isRendered()) refresh_.RequestBorder(other);
}

VoxelSample VoxelWorld::Sample(Cell cell) const {
  const std::optional<Voxel> v = map_.VoxelAt(cell);
  if (!v) return {};
  return {static_cast<VoxelContent>(v->hasContent), types_.Get(v->typeIndex)};
}

bool VoxelWorld::IsLoaded(Cell cell) const {
  const Chunk* c = map_.GetChunk(ChunkOf(cell));
  return c && c->isPopulated();
}

bool VoxelWorld::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, VoxelHitInfo& hit,
                         RayFilter filter) {
  if (!voxel::RayCast(*this, origin, direction, maxDistance, hit, filter)) return false;
  map_.GetVoxelIndex(hit.cell, hit.chunk, hit.voxelIndex, false);
  if (hit.chunk) hit.voxel = hit.chunk->voxel(hit.voxelIndex);
  return true;
}

int VoxelWorld::RandomRange(int minInclusive, int maxExclusive) {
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

void VoxelWorld::SetAnchor(engine::Transform* anchor) { anchor_ = anchor; }
engine::Transform* VoxelWorld::anchor() const { return anchor_.Get(); }

void VoxelWorld::Update() {
  if (settings.generateAroundAnchor) GenerateAround(settings.maxChunksPerFrame);
}

void VoxelWorld::LateUpdate() { ProcessRefreshes(settings.maxChunksPerFrame); }

ChunkCoord VoxelWorld::AnchorChunk() const {
  const engine::Transform* a = anchor_.Get();
  return a ? ChunkOf(CellOf(a->position())) : ChunkCoord(0);
}

void VoxelWorld::GenerateAround(int budget) {
  engine::Transform* a = anchor_.Get();
  if (!a || budget == 0) return;
  const ChunkCoord centre = ChunkOf(CellOf(a->position()));
  const int r = settings.viewDistance, rv = settings.viewDistanceVertical;
  if (view_offsets_radius_ != glm::ivec2(r, rv)) {
    view_offsets_.clear();
    for (int dy = -rv; dy <= rv; ++dy)
      for (int dz = -r; dz <= r; ++dz)
        for (int dx = -r; dx <= r; ++dx) view_offsets_.emplace_back(dx, dy, dz);
    auto d2 = [](glm::ivec3 d) { return d.x * d.x + d.y * d.y * 4 + d.z * d.z; };
    std::stable_sort(view_offsets_.begin(), view_offsets_.end(),
                     [&](glm::ivec3 x, glm::ivec3 y) { return d2(x) < d2(y); });
    view_offsets_radius_ = {r, rv};
    view_walked_ = false;
  }
  if (!view_walked_ || centre != view_centre_) WalkViewArea(centre);
  // The view area's missing chunks, nearest first; one made meanwhile (an
  // edit reaching into it) is only offered to the group.
  std::size_t made = 0;
  refresh_.SetGenerating(true);
  for (; view_next_missing_ < view_missing_.size() && (budget < 0 || static_cast<int>(made) < budget);
       ++view_next_missing_) {
    Chunk* chunk = map_.GetOrCreateChunk(view_missing_[view_next_missing_]);
    if (!chunk->isPopulated()) {
      EnsurePopulated(*chunk);
      ++made;
    }
    view_unrendered_.push_back(chunk);
  }
  refresh_.SetGenerating(false);
  // A chunk lit and meshed before its neighbours exist would be done again
  // when they come: nothing is refreshed until the view area is complete.
  if (view_next_missing_ < view_missing_.size() || refresh_.GroupLighting()) return;
  if (view_unrendered_.empty() && !refresh_.HasHeldBorders()) return;  // nothing new: an idle frame stops here
  std::vector<Chunk*> unrendered = std::exchange(view_unrendered_, {});
  std::erase_if(unrendered, [&](const Chunk* c) { return c->isRendered() || refresh_.Scheduled(c); });
  refresh_.FormGroup(std::move(unrendered), centre);
}

void VoxelWorld::WalkViewArea(ChunkCoord centre) {
  // Every chunk position of the view area, once for each chunk the anchor
  // enters: what is missing, nearest first, and what waits to be lit and
  // meshed. Later frames only take from these lists.
  view_centre_ = centre;
  view_walked_ = true;
  view_missing_.clear();
  view_next_missing_ = 0;
  view_unrendered_.clear();
  for (const glm::ivec3& d : view_offsets_) {
    const ChunkCoord c = centre + d;
    Chunk* chunk = map_.GetChunk(c);
    if (!chunk || !chunk->isPopulated())
      view_missing_.push_back(c);
    else if (!chunk->isRendered() && !refresh_.Scheduled(chunk))
      view_unrendered_.push_back(chunk);
  }
}

void VoxelWorld::GenerateAroundAnchorNow() {
  refresh_.LightGroup(-1);  // a group still being lit first: the new one waits for it
  GenerateAround(-1);
  ProcessRefreshes(-1);
}

void VoxelWorld::ProcessRefreshes(int meshBudget) {
  refresh_.Run(meshBudget, meshBudget < 0 ? -1 : settings.maxChunksLitPerFrame, AnchorChunk());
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
    chunk->SetRevision(revision);
    chunk->SetSavedRevision(revision);
    chunk->writtenRevision = revision;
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
  engine::Ref<VoxelWorld> self(this);
  return [self](engine::Storage&) {
    if (VoxelWorld* w = self.Get(); w && w->store_) w->store_->Save(w->map_.All(), w->types_);
  };
}

}  // namespace voxel
