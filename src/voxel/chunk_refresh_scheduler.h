#pragma once
// ChunkRefreshScheduler: decides when each chunk is lit and when it is meshed.
// The work itself (terrain, light, spreading light, meshes) belongs to the
// world and is reached through ChunkRefreshWork, so the order can be tested
// on chunks that hold nothing.
//
// Two streams of work:
// - Requests (Request, RequestWithFaceNeighbours): merged per chunk and done
//   in Run, once a frame. All of a frame's requested chunks are lit first, top
//   layer first, light then crosses the borders between them, and only then
//   is each meshed, so a mesh sees its neighbours' final light.
// - The view area's group (FormGroup): the chunks the view area brought, lit
//   `lightBudget` a frame, top layer first, each chunk's light spreading into
//   the group's chunks lit before it; a chunk is meshed (nearest the centre
//   first, `meshBudget` a frame) once its light and its neighbours' can no
//   longer change. A request for a chunk the group has still to light is left
//   to the group.
// While generation runs (SetGenerating), a border refresh of a rendered chunk
// beside a new one is held for the next group instead of being done at once:
// that chunk would otherwise be lit and meshed again when the next one comes.
//
// The chunk flags InQueue (requested this frame) and NeedsEvaluation (asked
// with its face neighbours) are this scheduler's; nothing else sets them.
#include <unordered_set>
#include <vector>

#include "voxel/chunk.h"

namespace voxel {

class VoxelMap;

// What the scheduler asks of the world, chunk by chunk.
class ChunkRefreshWork {
 public:
  virtual ~ChunkRefreshWork() = default;
  // Generates the chunk's terrain when it has none yet.
  virtual void Populate(Chunk& chunk) = 0;
  // Works out the chunk's light inside it, against its neighbours as they stand.
  virtual void Light(Chunk& chunk) = 0;
  // Light leaving the chunks of `from` spreads through `members` (which hold
  // them), over borders both ways, until none brightens.
  virtual void SpreadLight(const std::vector<Chunk*>& from, const std::unordered_set<const Chunk*>& members) = 0;
  // Builds the chunk's mesh from its voxels and light.
  virtual void Mesh(Chunk& chunk) = 0;
};

class ChunkRefreshScheduler {
 public:
  ChunkRefreshScheduler(const VoxelMap& map, ChunkRefreshWork& work) : map_(map), work_(work) {}

  // The chunk is lit and meshed in the next Run, once however often asked.
  void Request(Chunk* chunk);
  // Like Request, and the chunks across its faces that are rendered when the
  // next Run starts are requested too (their border faces and light change).
  void RequestWithFaceNeighbours(Chunk* chunk);
  // A rendered chunk beside one that was just generated: requested now, or,
  // while generation runs, held for the next group.
  void RequestBorder(Chunk* chunk);
  // Lit and meshed now, against its neighbours as they stand, outside the
  // frame's order (tools, tests); it leaves the group's meshing.
  void RefreshNow(Chunk* chunk);

  void SetGenerating(bool on) { generating_ = on; }
  // The group still has chunks to light: a new one waits (its order is what
  // keeps each chunk lit once).
  bool GroupLighting() const { return !light_later_.empty(); }
  // Border refreshes held for the next group.
  bool HasHeldBorders() const { return !held_.empty(); }
  // Requested, or waiting in the group: a chunk not to offer to a new group.
  bool Scheduled(const Chunk* chunk) const;
  // The chunks the view area brought, and the held border refreshes, become
  // the group; call only when GroupLighting() is false. `centre` is the
  // anchor's chunk (nearest first within a layer).
  void FormGroup(std::vector<Chunk*> chunks, ChunkCoord centre);

  // The frame's work: the requests, then `lightBudget` of the group lit and
  // `meshBudget` of it meshed, nearest `centre` first (negative: all).
  void Run(int meshBudget, int lightBudget, ChunkCoord centre);
  // The next `budget` chunks of the group lit (all when negative).
  void LightGroup(int budget);

  int PendingRequestCount() const { return static_cast<int>(refresh_.size()); }
  // Chunks of the group still to light or to mesh.
  int PendingGroupCount() const { return static_cast<int>(light_later_.size() + mesh_later_.size()); }

 private:
  void MeshGroup(int budget, ChunkCoord centre);
  // Whether nothing the group has still to light can change the light of
  // this chunk or of a neighbour its mesh reads.
  bool LightSettledAround(const Chunk* chunk) const;
  void Mesh(Chunk* chunk);

  const VoxelMap& map_;
  ChunkRefreshWork& work_;
  std::vector<Chunk*> refresh_;   // requested this frame, in request order
  std::vector<Chunk*> evaluate_;  // requested with their face neighbours
  bool generating_ = false;
  std::vector<Chunk*> held_;               // rendered chunks waiting for the next group
  std::unordered_set<Chunk*> mesh_later_;  // the group's chunks not meshed yet
  // mesh_later_ nearest `order_centre_` first, a list for each layer (a
  // layer's light settles at once); rebuilt only when the centre moves to
  // another chunk or a group forms. A layer's meshed chunks are passed over
  // from its front, so a frame reads about as many as it meshes.
  struct MeshLayer {
    int y = 0;
    std::vector<Chunk*> order;
    std::size_t front = 0;  // order[front] is the first not known meshed
  };
  std::vector<MeshLayer> mesh_layers_;  // top first
  ChunkCoord order_centre_{0};
  bool mesh_order_stale_ = true;
  std::vector<Chunk*> light_later_;                 // the group still to light, the next one last
  std::unordered_set<const Chunk*> light_waiting_;  // the same chunks, for lookups
  std::unordered_set<const Chunk*> group_lit_;      // the group's chunks lit so far
};

}  // namespace voxel
