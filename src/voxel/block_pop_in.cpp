/*
 * Turns each placement the world reports into a short-lived scaled object, and keeps one entry per
 * running pop in a list. The placement event adds entries, and the per-frame update ages and
 * shrinks them, dropping an entry once its time is up, its object is gone or its cell no longer
 * holds the same type. The world is reached through a reference checked before each use, so the
 * component copes with having none.
 */
#include "voxel/block_pop_in.h"

#include <algorithm>
#include <memory>

#include "engine/engine.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "voxel/chunk_mesher.h"
#include "voxel/mesh_renderer.h"
#include "voxel/mesh_volume.h"
#include "voxel/voxel_world.h"

namespace voxel {
namespace {

// The voxel at `cell`, if its chunk is loaded.
std::optional<Voxel> VoxelAt(VoxelWorld& world, Cell cell) {
  Chunk* chunk = nullptr;
  int index = 0;
  if (!world.GetVoxelIndex(glm::vec3(cell), chunk, index, false) || !chunk) return std::nullopt;
  return chunk->voxel(index);
}

// The block alone, its faces lit as the cells around it are.
std::shared_ptr<ChunkMesh> BlockMesh(VoxelWorld& world, Cell cell, const Voxel& v) {
  MeshVolume vol(1, 1, 1);
  vol.at(0, 0, 0) = MakeMeshCell(v, world.TypeOf(v));
  for (const glm::ivec3& n : kFaceNormals) {
    // Only light is copied from a neighbour, not its look, so a solid block next door is not
    // entered in the volume. An unloaded neighbour keeps the default cell.
    MeshCell& around = vol.at(n);
    around = MeshCell{};
    if (const std::optional<Voxel> next = VoxelAt(world, cell + n)) {
      // Sunlight 4 beside torch light 11 gives light 11 and torchLight 11.
      around.light = std::max(next->light, next->torchLight);
      around.torchLight = next->torchLight;
    }
  }
  return std::make_shared<ChunkMesh>(MeshGreedy(vol));
}

}  // namespace

void BlockPopIn::Awake() {
  world_ = GetComponent<VoxelWorld>();
  if (VoxelWorld* w = world_.Get()) listener_ = w->OnBlockPlaced.Add([this](Cell cell) { StartPop(cell); });
}

void BlockPopIn::OnDestroy() {
  // A zero id means Awake found no world and nothing was registered.
  if (VoxelWorld* w = world_.Get(); w && listener_ != 0) w->OnBlockPlaced.Remove(listener_);
  for (Pop& p : pops_)
    if (engine::GameObject* go = p.object.Get()) engine::Destroy(go);
  pops_.clear();
}

void BlockPopIn::StartPop(Cell cell) {
  VoxelWorld* w = world_.Get();
  const std::optional<Voxel> v = w ? VoxelAt(*w, cell) : std::nullopt;
  if (!v || v->IsEmpty()) return;
  const VoxelDefinition* type = w->TypeOf(*v);
  // Plants and water settle in without a pop.
  if (!type || !type->BlocksMovement()) return;
  // Keeps one pop per cell: placing again within kSeconds replaces the running copy and restarts
  // at age 0.
  auto found = std::find_if(pops_.begin(), pops_.end(), [&](const Pop& p) { return p.cell == cell; });
  if (found != pops_.end()) {
    if (engine::GameObject* go = found->object.Get()) {
      go->SetActive(false);
      engine::Destroy(go);
    }
    pops_.erase(found);
  }
  engine::GameObject* go = engine::Engine::Instance().CreateGameObject("BlockPopIn", transform());
  go->transform()->SetPosition(glm::vec3(cell));
  go->transform()->SetLocalScale(glm::vec3(kStartScale));
  go->AddComponent<VoxelMeshRenderer>()->SetMesh(BlockMesh(*w, cell, *v));
  pops_.push_back({cell, v->typeIndex, 0, go});
}

void BlockPopIn::LateUpdate() {
  VoxelWorld* w = world_.Get();
  const float dt = engine::Time::deltaTime();
  for (auto it = pops_.begin(); it != pops_.end();) {
    it->age += dt;
    const std::optional<Voxel> v = w ? VoxelAt(*w, it->cell) : std::nullopt;
    // Compares type only, so a recoloured or rotated block keeps its pop.
    const bool still_there = v && !v->IsEmpty() && v->typeIndex == it->type;
    engine::GameObject* go = it->object.Get();
    if (!go || !still_there || it->age >= kSeconds) {
      // Out of this frame's picture now; destroys wait for the frame's end.
      if (go) {
        go->SetActive(false);
        engine::Destroy(go);
      }
      it = pops_.erase(it);
      continue;
    }
    // Ease out: quick at first, settling onto the block.
    const float u = it->age / kSeconds;
    const float eased = 1 - (1 - u) * (1 - u);
    // Halfway, at age 0.08, u is 0.5 and eased 0.75, giving a scale of 1.055.
    go->transform()->SetLocalScale(glm::vec3(kStartScale + (1 - kStartScale) * eased));
    ++it;
  }
}

}  // namespace voxel
