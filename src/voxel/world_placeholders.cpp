/*
 * Keeps engine objects in a map keyed by chunk coordinate and cell index, for voxels being worn
 * down or turned loose. Damage and MakeDynamic both obtain the object through Get, which makes it
 * on first use. A map entry can outlive its object, so Get tests the reference before using it.
 * Setting rb marks a placeholder as loose: CancelDynamic accepts no other kind, and Remove does
 * not destroy one.
 */
#include "voxel/world_placeholders.h"

#include <algorithm>

#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/chunk_mesher.h"
#include "voxel/item_object.h"
#include "voxel/simple_body.h"
#include "voxel/voxel_placeholder.h"
#include "voxel/voxel_world.h"

namespace voxel {

std::shared_ptr<const ChunkMesh> CubeMesh(const Voxel& v, const VoxelDefinition* type) {
  MeshVolume vol(1, 1, 1);
  Voxel lit = v;
  lit.light = 15;
  vol.at(0, 0, 0) = MakeMeshCell(lit, type);
  return std::make_shared<const ChunkMesh>(MeshGreedy(vol));
}

// Packs 17 bits each of x, y and z above 12 bits of cell index. Masking folds negatives into
// range, so chunk (1, 0, -1) with index 5 gives 1 << 46 | 0x1FFFF << 12 | 5. Coordinates 131072
// apart on one axis would share a key. The chunk must not be null.
std::uint64_t WorldPlaceholders::Key(const Chunk* chunk, int voxelIndex) {
  const ChunkCoord c = chunk->coord();
  auto part = [](int v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v) & 0x1FFFF); };
  return part(c.x) << 46 | part(c.y) << 29 | part(c.z) << 12 | static_cast<std::uint64_t>(voxelIndex & 0xFFF);
}

// Returns null for a null chunk, an index out of range, or an absent placeholder when creation is
// not asked for. A new one starts with its type's full resistance.
VoxelPlaceholder* WorldPlaceholders::Get(Chunk* chunk, int voxelIndex, bool createIfNotExists) {
  if (!chunk || voxelIndex < 0 || voxelIndex >= kChunkVoxels) return nullptr;
  const std::uint64_t key = Key(chunk, voxelIndex);
  if (auto it = placeholders_.find(key); it != placeholders_.end()) {
    if (it->second) return it->second.Get();
    // The object behind this entry is gone, so the cell counts as having none.
    placeholders_.erase(it);
  }
  if (!createIfNotExists) return nullptr;
  auto* go = engine::Engine::Instance().CreateGameObject("Voxel Placeholder", world_.transform());
  go->transform()->SetPosition(glm::vec3(chunk->origin() + LocalOfIndex(voxelIndex)));
  auto* ph = go->AddComponent<VoxelPlaceholder>();
  ph->chunk = chunk;
  ph->voxelIndex = voxelIndex;
  const VoxelDefinition* type = world_.TypeOf(chunk->voxel(voxelIndex));
  ph->resistancePointsLeft = type ? type->resistancePoints : 0;
  ph->bounds = {go->transform()->position(), glm::vec3(1)};
  placeholders_[key] = ph;
  return ph;
}

void WorldPlaceholders::Remove(Chunk* chunk, int voxelIndex) {
  auto it = placeholders_.find(Key(chunk, voxelIndex));
  if (it == placeholders_.end()) return;
  if (VoxelPlaceholder* ph = it->second.Get(); ph && !ph->rb) engine::Destroy(ph->gameObject());
  placeholders_.erase(it);
}

// Returns the damage asked for, or 0 when it does not apply. Points left carry over between hits:
// from 10, without recovery, hits of 4 leave 6 and then 2, and the third destroys the voxel and
// still returns 4.
int WorldPlaceholders::Damage(const VoxelHitInfo& hit, int damage, bool playSound) {
  Chunk* chunk = hit.chunk;
  int index = hit.voxelIndex;
  if (!chunk && !world_.map().GetVoxelIndex(hit.cell, chunk, index, false)) return 0;
  const Voxel& v = chunk->voxel(index);
  const VoxelDefinition* type = world_.TypeOf(v);
  if (v.IsEmpty() || !type || type->resistancePoints <= 0 || damage <= 0) return 0;
  VoxelPlaceholder* ph = Get(chunk, index, true);
  ph->resistancePointsLeft -= damage;
  if (ph->resistancePointsLeft <= 0) {
    world_.VoxelDestroy(glm::vec3(hit.cell), playSound);
    return damage;
  }
  if (!ph->damageIndicator) {
    auto* go = engine::Engine::Instance().CreateGameObject("Damage Indicator", ph->transform());
    go->transform()->SetLocalScale(glm::vec3(1.02f));
    auto* r = go->AddComponent<VoxelMeshRenderer>();
    Voxel dark;
    dark.hasContent = 1;
    dark.color = Color32(0, 0, 0, 255);
    r->SetMesh(CubeMesh(dark, nullptr));
    // Each indicator gets its own material, because its alpha follows one voxel's wear.
    r->sharedMaterial = std::make_shared<Material>(Material{"DamageIndicator", {0, 0, 0, 0.5f}, true});
    ph->damageIndicator = r;
  }
  ph->damageIndicator->rendererEnabled = true;
  // With 6 of 10 points left, worn is 0.4 and the alpha below is 0.15 + 0.24 = 0.39.
  const float worn = 1.0f - static_cast<float>(ph->resistancePointsLeft) / static_cast<float>(type->resistancePoints);
  ph->damageIndicatorMaterial()->color.a = 0.15f + 0.6f * worn;
  ph->StartHealthRecovery(chunk, index, world_.settings.damageDuration);
  if (playSound) world_.PlaySound("hit", glm::vec3(hit.cell));
  return damage;
}

VoxelPlaceholder* WorldPlaceholders::MakeDynamic(glm::vec3 position) {
  Chunk* chunk;
  int index;
  if (!world_.GetVoxelIndex(position, chunk, index, false)) return nullptr;
  // Taken as a copy: the cell is cleared below, while dynamicVoxel and the mesh still need the old
  // contents.
  const Voxel v = chunk->voxel(index);
  if (v.IsEmpty()) return nullptr;
  VoxelPlaceholder* ph = Get(chunk, index, true);
  if (ph->rb) return ph;
  ph->dynamicVoxel = v;
  world_.VoxelSet(chunk, index, nullptr, kWhite);
  world_.SetChunkModified(chunk);
  world_.RequestRefresh(chunk);
  world_.RequestRefreshBeyond(chunk, LocalOfIndex(index));
  // The loose block is its own object now; its cell no longer keys it.
  placeholders_.erase(Key(chunk, index));
  auto* r = ph->gameObject()->AddComponent<VoxelMeshRenderer>();
  r->SetMesh(CubeMesh(v, world_.TypeOf(v)));
  ph->modelMeshRenderers = std::vector<engine::Ref<VoxelMeshRenderer>>{r};
  auto* body = ph->gameObject()->AddComponent<SimpleBody>();
  body->world = &world_;
  body->halfSize = glm::vec3(0.49f);
  ph->rb = body;
  return ph;
}

// True means the loose object was destroyed, which happens even when its voxel found no empty cell
// to go into.
bool WorldPlaceholders::CancelDynamic(VoxelPlaceholder* ph) {
  if (!ph || !ph->rb) return false;
  Cell cell = CellOf(ph->transform()->position());
  // Settle in the first free cell at or above where the block came to rest.
  for (int up = 0; up < 8 && world_.Sample(cell).IsSolid(); ++up) cell.y += 1;
  Chunk* chunk;
  int index;
  if (world_.GetVoxelIndex(glm::vec3(cell), chunk, index, true) && chunk->voxel(index).IsEmpty()) {
    const Voxel v = ph->dynamicVoxel;
    world_.VoxelSet(chunk, index, world_.TypeOf(v), v.color);
    // VoxelSet is given just the type and colour, so the saved flags need a second write.
    Voxel placed = chunk->voxel(index);
    placed.flags = v.flags;
    chunk->SetVoxel(index, placed);
    world_.SetChunkModified(chunk);
    world_.RequestRefresh(chunk);
    world_.RequestRefreshBeyond(chunk, LocalOf(cell));
  }
  engine::Destroy(ph->gameObject());
  return true;
}

}  // namespace voxel
