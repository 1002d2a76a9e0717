#include "voxel/voxel_world.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "engine/debug_log.h"
#include "engine/engine.h"
#include "engine/resources.h"
#include "voxel/chunk_mesher.h"
#include "voxel/input_controller.h"
#include "voxel/model_loader.h"

namespace voxel {
namespace {

engine::Ref<VoxelWorld>& Instance() {
  static engine::Ref<VoxelWorld> world;
  return world;
}

}  // namespace

VoxelWorld* VoxelWorld::instance() { return Instance().Get(); }

void VoxelWorld::Awake() {
  Instance() = this;
  Init();
}

void VoxelWorld::Init() {
  if (initialized_) return;
  initialized_ = true;
  Instance() = this;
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
  auto& engine = engine::Engine::Current();
  if (settings.saveFileName.empty()) return;
  if (!engine.HasStorage() && engine.app().data_dir.empty()) return;  // nowhere to save
  try {
    store_ = std::make_unique<ChunkStore>(engine.storage(), settings.saveFileName);
    revision_counter_ = std::max(revision_counter_, store_->MaxRevision());
    if (settings.loadSavedGame) LoadGame();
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
  for (InputController* input : engine::Engine::Current().FindObjectsOfType<InputController>())
    input->InitializeOnce();
}

void VoxelWorld::OnDestroy() {
  if (companion_store_ && engine::Engine::Current().HasStorage()) companion_store_->RemoveCompanionWriter(companion_id_);
  companion_store_ = nullptr;
  if (Instance().Get() == this) Instance().Reset();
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

bool VoxelWorld::GetChunk(glm::vec3 position, Chunk*& chunk, bool forceCreation) {
  const ChunkCoord coord = ChunkOf(CellOf(position));
  bool created = false;
  chunk = forceCreation ? map_.GetOrCreateChunk(coord, &created) : map_.GetChunk(coord);
  if (created) EnsurePopulated(*chunk);
  return chunk != nullptr;
}

Chunk* VoxelWorld::GetChunkUnpopulated(glm::vec3 position) { return map_.GetOrCreateChunk(ChunkOf(CellOf(position))); }

bool VoxelWorld::GetVoxelIndex(glm::vec3 position, Chunk*& chunk, int& voxelIndex, bool createChunkIfNotExists) {
  if (!GetChunk(position, chunk, createChunkIfNotExists)) {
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
    if (Chunk* other = map_.GetChunk(chunk.coord() + n); other && other->isRendered()) RefreshNeighbour(other);
}

void VoxelWorld::RefreshNeighbour(Chunk* chunk) {
  if (!generating_) {
    ChunkRequestRefresh(chunk);
  } else if (std::find(held_.begin(), held_.end(), chunk) == held_.end()) {
    held_.push_back(chunk);
  }
}

VoxelSample VoxelWorld::Sample(Cell cell) const {
  const Voxel* v = map_.VoxelAt(cell);
  if (!v) return {};
  return {static_cast<VoxelContent>(v->hasContent), types_.Get(v->typeIndex)};
}

bool VoxelWorld::IsLoaded(Cell cell) const {
  const Chunk* c = map_.GetChunk(ChunkOf(cell));
  return c && c->isPopulated();
}

bool VoxelWorld::RayCast(glm::vec3 origin, glm::vec3 direction, float maxDistance, VoxelHitInfo& hit, RayFilter filter) {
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

void VoxelWorld::GenerateAround(int budget) {
  engine::Transform* a = anchor_.Get();
  if (!a || budget == 0) return;
  const ChunkCoord centre = ChunkOf(CellOf(a->position()));
  const int r = settings.viewDistance, rv = settings.viewDistanceVertical;
  struct Want {
    int d2;
    ChunkCoord c;
  };
  std::vector<Want> missing;
  std::vector<Chunk*> unrendered;
  for (int dy = -rv; dy <= rv; ++dy)
    for (int dz = -r; dz <= r; ++dz)
      for (int dx = -r; dx <= r; ++dx) {
        const ChunkCoord c = centre + glm::ivec3(dx, dy, dz);
        Chunk* chunk = map_.GetChunk(c);
        if (!chunk || !chunk->isPopulated())
          missing.push_back({dx * dx + dy * dy * 4 + dz * dz, c});
        else if (!chunk->isRendered() && !chunk->inqueue() && !mesh_later_.count(chunk))
          unrendered.push_back(chunk);
      }
  std::sort(missing.begin(), missing.end(), [](const Want& x, const Want& y) { return x.d2 < y.d2; });
  std::size_t made = 0;
  generating_ = true;
  for (; made < missing.size() && (budget < 0 || static_cast<int>(made) < budget); ++made) {
    Chunk* chunk = map_.GetOrCreateChunk(missing[made].c);
    EnsurePopulated(*chunk);
    unrendered.push_back(chunk);
  }
  generating_ = false;
  // A chunk lit and meshed before its neighbours exist would be done again
  // when they come: nothing is refreshed until the view area is complete, and
  // a group joins no other (its order is what keeps each chunk lit once).
  if (made < missing.size() || !light_later_.empty()) return;
  std::vector<Chunk*> group = std::move(unrendered);
  for (Chunk* chunk : std::exchange(held_, {}))
    if (!mesh_later_.count(chunk)) group.push_back(chunk);
  // Top layer first (light comes from above, and a chunk lit before the one
  // over it would take open sky for its light), nearest first in a layer.
  auto order = [&](const Chunk* c) {
    const glm::ivec3 d = c->coord() - centre;
    return std::make_tuple(-c->coord().y, d.x * d.x + d.z * d.z, c->coord().z, c->coord().x);
  };
  std::sort(group.begin(), group.end(), [&](const Chunk* x, const Chunk* y) { return order(x) > order(y); });
  for (Chunk* chunk : group) {
    mesh_later_.insert(chunk);
    light_waiting_.insert(chunk);
  }
  light_later_ = std::move(group);
}

void VoxelWorld::GenerateAroundAnchorNow() {
  LightWaiting(-1);  // a group still being lit first: the new one waits for it
  GenerateAround(-1);
  ProcessRefreshes(-1);
}

void VoxelWorld::ChunkRequestRefresh(Chunk* chunk, bool /*clearLightmap*/, bool /*refreshMesh*/) {
  // Light and mesh are always recomputed together; a chunk is cheap enough.
  if (!chunk || chunk->inqueue()) return;
  chunk->Set(ChunkFlags::InQueue);
  refresh_.push_back(chunk);
}

void VoxelWorld::ChunkFlagForEvaluation(Chunk* chunk) {
  if (!chunk || chunk->Has(ChunkFlags::NeedsEvaluation)) return;
  chunk->Set(ChunkFlags::NeedsEvaluation);
  evaluate_.push_back(chunk);
}

void VoxelWorld::ProcessRefreshes(int meshBudget) {
  for (Chunk* chunk : std::exchange(evaluate_, {})) {
    chunk->Set(ChunkFlags::NeedsEvaluation, false);
    ChunkRequestRefresh(chunk);
    for (const glm::ivec3& n : kFaceNormals)
      if (Chunk* other = map_.GetChunk(chunk->coord() + n); other && other->isRendered()) ChunkRequestRefresh(other);
  }
  if (!refresh_.empty()) {
    // Top chunks first: light comes from above. A chunk the view area's group
    // has still to light is lit there, with what was asked of it.
    std::vector<Chunk*> batch = std::exchange(refresh_, {});
    std::erase_if(batch, [&](Chunk* chunk) {
      if (!light_waiting_.count(chunk)) return false;
      chunk->Set(ChunkFlags::InQueue, false);
      return true;
    });
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Chunk* a, const Chunk* b) { return a->coord().y > b->coord().y; });
    for (Chunk* chunk : batch) {
      EnsurePopulated(*chunk);
      ComputeLight(*chunk);
    }
    SpreadLightAcross(batch);
    for (Chunk* chunk : batch) {
      chunk->Set(ChunkFlags::InQueue, false);
      if (!mesh_later_.count(chunk)) MeshChunk(chunk);
    }
  }
  LightWaiting(meshBudget < 0 ? -1 : settings.maxChunksLitPerFrame);
  MeshWaiting(meshBudget);
}

void VoxelWorld::LightWaiting(int budget) {
  for (int lit = 0; !light_later_.empty() && (budget < 0 || lit < budget); ++lit) {
    Chunk* chunk = light_later_.back();
    light_later_.pop_back();
    light_waiting_.erase(chunk);
    EnsurePopulated(*chunk);
    // Settled inside against the group's chunks lit before it; its light then
    // brightens theirs, and what that brightens, until nothing does.
    ComputeLight(*chunk);
    group_lit_.insert(chunk);
    SpreadLightAcross({chunk}, group_lit_);
  }
  if (light_later_.empty()) group_lit_.clear();
}

bool VoxelWorld::LightSettledAround(const Chunk* chunk) const {
  // The group is lit a layer at a time, top first. Lighting a chunk changes
  // the light of the group's chunks only in its own layer and the one above,
  // no farther sideways than the next chunk: what leaves it loses one a cell
  // except falling, and falling leads into layers not lit yet. So a chunk's
  // light is final once the layer below it is lit, and its mesh, which reads
  // one cell into the chunks around it, those below too, once the layer two
  // below is.
  return light_later_.empty() || light_later_.back()->coord().y < chunk->coord().y - 2;
}

void VoxelWorld::MeshWaiting(int budget) {
  if (mesh_later_.empty() || budget == 0) return;
  std::vector<Chunk*> lit;
  for (Chunk* chunk : mesh_later_)
    if (chunk->isLit() && !chunk->inqueue() && !light_waiting_.count(chunk) && LightSettledAround(chunk))
      lit.push_back(chunk);
  const engine::Transform* a = anchor_.Get();
  const ChunkCoord centre = a ? ChunkOf(CellOf(a->position())) : ChunkCoord(0);
  auto distance = [&](const Chunk* c) {
    const glm::ivec3 d = c->coord() - centre;
    return std::make_tuple(d.x * d.x + d.y * d.y * 4 + d.z * d.z, c->coord().y, c->coord().z, c->coord().x);
  };
  std::sort(lit.begin(), lit.end(), [&](const Chunk* x, const Chunk* y) { return distance(x) < distance(y); });
  if (budget > 0 && lit.size() > static_cast<std::size_t>(budget)) lit.resize(static_cast<std::size_t>(budget));
  for (Chunk* chunk : lit) MeshChunk(chunk);
}

void VoxelWorld::ChunkRefreshNow(Chunk* chunk) {
  EnsurePopulated(*chunk);
  ComputeLight(*chunk);
  MeshChunk(chunk);
}

void VoxelWorld::MeshChunk(Chunk* chunk) {
  chunk->Set(ChunkFlags::InQueue, false);
  mesh_later_.erase(chunk);
  auto mesh = chunk->CountSolid() == 0 && chunk->torches().empty()
                  ? std::make_shared<const ChunkMesh>()
                  : std::make_shared<const ChunkMesh>(MeshGreedy(BuildChunkVolume(map_, types_, *chunk)));
  chunk->mesh = mesh;
  ++chunk->meshRevision;
  chunk->Set(ChunkFlags::Rendered);
  if (settings.createChunkObjects && (!mesh->empty() || chunk->gameObject)) {
    if (!chunk->gameObject) {
      auto* go = engine::Engine::Current().CreateGameObject("Chunk", transform());
      go->transform()->SetPosition(glm::vec3(chunk->origin()));
      go->AddComponent<VoxelMeshRenderer>();
      chunk->gameObject = go;
    }
    if (auto* r = chunk->gameObject->GetComponent<VoxelMeshRenderer>()) r->SetMesh(mesh);
  }
  OnChunkRendered.Invoke(chunk);
}

// ---------------------------------------------------------------- save

bool VoxelWorld::SaveGame() {
  if (!store_) return false;
  try {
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
    if (chunk->isRendered()) ChunkRequestRefresh(chunk);
  });
  for (const auto& bad : result.bad)
    engine::Debug::LogError("voxel save '" + store_->saveName() + "': chunk (" + std::to_string(bad.coord.x) + ", " +
                            std::to_string(bad.coord.y) + ", " + std::to_string(bad.coord.z) +
                            ") is unreadable (" + bad.reason +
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
