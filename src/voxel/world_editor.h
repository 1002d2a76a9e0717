#pragma once
// WorldEditor: writing the world's cells. Set and hole write one voxel and
// keep its light (no refresh: ask for one). Place and destroy also clear
// what stood in the cell (its torch, its placeholder, the torches leaning on
// a destroyed block), mark the chunk modified, refresh the chunks the cell
// shows in and raise the world's sound. Torches are fixed to faces; a
// model's cells and torches are written at once. Before a placement the
// caller asks whether a body (a character) stands in the cell.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/event.h"
#include "voxel/chunk_refresh_scheduler.h"
#include "voxel/model_definition.h"
#include "voxel/raycast.h"
#include "voxel/voxel_definition.h"
#include "voxel/voxel_map.h"
#include "voxel/voxel_query.h"
#include "voxel/world_chunks.h"

namespace voxel {

class WorldPlaceholders;

// Something that occupies space voxels must not be placed into (a character).
class VoxelBody {
 public:
  virtual ~VoxelBody() = default;
  virtual bool OverlapsBox(glm::vec3 min, glm::vec3 max) const = 0;
};

class WorldEditor {
 public:
  // Where an edit lands and what it tells: the cells' chunks, their types and
  // samples, the refreshes, the placeholders a write clears, the revision
  // counter a changed chunk takes its next revision from, and the world's
  // sound and placement events.
  struct Parts {
    VoxelMap& map;
    WorldChunks& chunks;
    VoxelDefinitions& types;  // a type written that it does not know is registered
    const VoxelQuery& cells;
    ChunkRefreshScheduler& refresh;
    WorldPlaceholders& placeholders;
    std::uint64_t& revisions;
    engine::Event<const std::string&, glm::vec3>& onSound;
    engine::Event<Cell>& onBlockPlaced;
  };
  explicit WorldEditor(const Parts& parts) : p_(parts) {}

  // The hole voxel: no type, content marker 2. Terrain generation leaves it empty.
  static Voxel HoleVoxel();
  void Set(Chunk* chunk, int voxelIndex, const VoxelDefinition* type, Color32 color);
  void SetHole(Chunk* chunk, int voxelIndex);
  void SetModified(Chunk* chunk);
  // The chunks beyond the cell at `local` in `chunk` that a change of it shows
  // in: those across its faces, edges and corners when it lies on them.
  void RequestRefreshBeyond(Chunk* chunk, glm::ivec3 local);

  bool Place(glm::vec3 position, const VoxelDefinition* type, bool playSound, Color32 tintColor, float amount,
             int rotation, bool refresh);
  bool Destroy(glm::vec3 position, bool playSound);

  bool Overlaps(glm::vec3 position, const VoxelDefinition* type) const;
  void RegisterBody(const VoxelBody* body);
  void UnregisterBody(const VoxelBody* body);

  bool TorchAttach(const VoxelHitInfo& hit, bool refreshChunks);
  bool TorchRemove(Cell cell, bool refreshChunks);
  bool HasTorch(Cell cell) const;
  void ModelPlaceTorches(glm::vec3 position, const ModelDefinition* model, int rotationDegrees);
  // Cells without a type of their own take `defaultType`.
  void ModelPlace(glm::vec3 position, const ModelDefinition* model, int rotationDegrees,
                  const VoxelDefinition* defaultType);

 private:
  void Touch(Chunk* chunk) { chunk->SetRevision(++p_.revisions); }
  void PlaySound(const std::string& name, glm::vec3 position);

  Parts p_;
  std::vector<const VoxelBody*> bodies_;
};

}  // namespace voxel
