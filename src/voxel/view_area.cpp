#include "voxel/view_area.h"

#include <algorithm>
#include <utility>

namespace voxel {

ChunkCoord ViewArea::AnchorChunk() const {
  const engine::Transform* a = anchor_.Get();
  return a ? ChunkOf(CellOf(a->position())) : ChunkCoord(0);
}

void ViewArea::Generate(int budget, int radius, int radiusVertical) {
  engine::Transform* a = anchor_.Get();
  if (!a || budget == 0) return;
  const ChunkCoord centre = ChunkOf(CellOf(a->position()));
  const int r = radius, rv = radiusVertical;
  if (offsets_radius_ != glm::ivec2(r, rv)) {
    offsets_.clear();
    for (int dy = -rv; dy <= rv; ++dy)
      for (int dz = -r; dz <= r; ++dz)
        for (int dx = -r; dx <= r; ++dx) offsets_.emplace_back(dx, dy, dz);
    auto d2 = [](glm::ivec3 d) { return d.x * d.x + d.y * d.y * 4 + d.z * d.z; };
    std::stable_sort(offsets_.begin(), offsets_.end(), [&](glm::ivec3 x, glm::ivec3 y) { return d2(x) < d2(y); });
    offsets_radius_ = {r, rv};
    walked_ = false;
  }
  if (!walked_ || centre != centre_) Walk(centre);
  // The area's missing chunks, nearest first; one made meanwhile (an edit
  // reaching into it) is only offered to the group.
  std::size_t made = 0;
  refresh_.SetGenerating(true);
  for (; next_missing_ < missing_.size() && (budget < 0 || static_cast<int>(made) < budget); ++next_missing_) {
    Chunk* chunk = map_.GetOrCreateChunk(missing_[next_missing_]);
    if (!chunk->isPopulated()) {
      work_.Populate(*chunk);
      ++made;
    }
    unrendered_.push_back(chunk);
  }
  refresh_.SetGenerating(false);
  // A chunk lit and meshed before its neighbours exist would be done again
  // when they come: nothing is refreshed until the area is complete.
  if (next_missing_ < missing_.size() || refresh_.GroupLighting()) return;
  if (unrendered_.empty() && !refresh_.HasHeldBorders()) return;  // nothing new: an idle frame stops here
  std::vector<Chunk*> unrendered = std::exchange(unrendered_, {});
  std::erase_if(unrendered, [&](const Chunk* c) { return c->isRendered() || refresh_.Scheduled(c); });
  refresh_.FormGroup(std::move(unrendered), centre);
}

void ViewArea::Walk(ChunkCoord centre) {
  // Every chunk position of the area, once for each chunk the anchor
  // enters: what is missing, nearest first, and what waits to be lit and
  // meshed. Later frames only take from these lists.
  centre_ = centre;
  walked_ = true;
  missing_.clear();
  next_missing_ = 0;
  unrendered_.clear();
  for (const glm::ivec3& d : offsets_) {
    const ChunkCoord c = centre + d;
    Chunk* chunk = map_.GetChunk(c);
    if (!chunk || !chunk->isPopulated())
      missing_.push_back(c);
    else if (!chunk->isRendered() && !refresh_.Scheduled(chunk))
      unrendered_.push_back(chunk);
  }
}

}  // namespace voxel
