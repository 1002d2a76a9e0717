/*
 * Turns the object it sits on into a visible marker cube, then copies the world's state at that
 * cube into public fields every frame. Start hands the job to a new object named "DEBUG", and
 * Update on that object does the reading.
 */
#include "voxel/debug_position.h"

#include "engine/engine.h"
#include "engine/transform.h"
#include "voxel/chunk_mesher.h"
#include "voxel/voxel_placeholder.h"
#include "voxel/voxel_world.h"

namespace voxel {

void DebugPosition::Start() {
  // The cube carries this component too, so without the name check each cube would create another.
  if (gameObject()->name() == "DEBUG") return;
  auto* cube = engine::Engine::Instance().CreateGameObject("DEBUG");
  cube->transform()->SetPosition(transform()->position());
  cube->transform()->SetLocalScale(glm::vec3(0.3f));
  // A cube of our own meshes has no collider to remove.
  auto* r = cube->AddComponent<VoxelMeshRenderer>();
  MeshVolume vol(1, 1, 1);
  Voxel v;
  v.hasContent = 1;
  v.light = 15;
  vol.at(0, 0, 0) = MakeMeshCell(v, nullptr);
  r->SetMesh(std::make_shared<const ChunkMesh>(MeshGreedy(vol)));
  cube->AddComponent<DebugPosition>();
  engine::Destroy(this);
}

void DebugPosition::Update() {
  VoxelWorld* world = VoxelWorld::Instance();
  if (!world) return;
  position = transform()->position();
  Chunk* chunk = nullptr;
  int index = -1;
  // With no voxel here only the content, type, placeholder and model are cleared; the other fields
  // keep their last reading.
  if (!world->GetVoxelIndex(position, chunk, index, false)) {
    hasContent = 0;
    type = nullptr;
    placeholder.Reset();
    modelInstance.Reset();
    return;
  }
  chunkPosition = chunk->position();
  voxelIndex = index;
  // The index runs along x, then z, then y. If kChunkSize were 16, index 291 = 1*256 + 2*16 + 3
  // would give py 1, pz 2, px 3.
  px = index % kChunkSize;
  pz = (index % (kChunkSize * kChunkSize)) / kChunkSize;
  py = index / (kChunkSize * kChunkSize);
  const Voxel& v = chunk->voxel(index);
  type = world->TypeOf(v);
  opaque = v.opaque;
  hasContent = v.hasContent;
  voxelLight = v.light;
  torchLight = v.torchLight;
  chunkAboveSurface = chunk->isAboveSurface();
  chunkPopulated = chunk->isPopulated();
  chunkRendered = chunk->isRendered();
  chunkGameObject = chunk->gameObject;
  VoxelPlaceholder* ph = world->GetVoxelPlaceholder(chunk, index, true);
  placeholder = ph;
  if (ph)
    modelInstance = ph->modelInstance;
  else
    modelInstance.Reset();
}

}  // namespace voxel
