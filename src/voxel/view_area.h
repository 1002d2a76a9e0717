#pragma once
// ViewArea: the chunks around the anchor (the player) that the world makes
// and shows. The area is the chunks within the view distance of the
// anchor's chunk (horizontally, and vertically its own radius), walked once
// when the anchor enters a chunk or the radii change, not every frame: the
// positions without a populated chunk are made nearest first, a budget a
// frame, and once none is missing, the chunks not yet lit and meshed become
// the refresh scheduler's next group (ChunkRefreshScheduler::FormGroup).
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>

#include "engine/object.h"
#include "engine/transform.h"
#include "voxel/chunk_refresh_scheduler.h"
#include "voxel/voxel_map.h"

namespace voxel {

class ViewArea {
 public:
  ViewArea(VoxelMap& map, ChunkRefreshScheduler& refresh, ChunkRefreshWork& work)
      : map_(map), refresh_(refresh), work_(work) {}

  void SetAnchor(engine::Transform* anchor) { anchor_ = anchor; }
  engine::Transform* anchor() const { return anchor_.Get(); }
  // The anchor's chunk; the origin's without an anchor.
  ChunkCoord AnchorChunk() const;

  // Makes up to `budget` of the area's missing chunks (all when negative),
  // `radius` chunks around the anchor's horizontally and `radiusVertical`
  // above and below; with none missing, offers the chunks still to light
  // and mesh to the scheduler as a group. Nothing without an anchor.
  void Generate(int budget, int radius, int radiusVertical);

 private:
  void Walk(ChunkCoord centre);

  VoxelMap& map_;
  ChunkRefreshScheduler& refresh_;
  ChunkRefreshWork& work_;
  engine::Ref<engine::Transform> anchor_;
  // Chunk offsets within the view distance, nearest first, for the radii in
  // `offsets_radius_` (made again only when they change).
  std::vector<glm::ivec3> offsets_;
  glm::ivec2 offsets_radius_{-1, -1};
  // The area around `centre_` as last walked: its positions without a
  // populated chunk, nearest first (those before `next_missing_` are
  // made), and the chunks to offer the next group, filtered when it forms.
  ChunkCoord centre_{0};
  bool walked_ = false;
  std::vector<ChunkCoord> missing_;
  std::size_t next_missing_ = 0;
  std::vector<Chunk*> unrendered_;
};

}  // namespace voxel
