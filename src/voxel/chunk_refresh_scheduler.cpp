#include "voxel/chunk_refresh_scheduler.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "voxel/voxel_map.h"

namespace voxel {

void ChunkRefreshScheduler::Request(Chunk* chunk) {
  // Light and mesh are always recomputed together; a chunk is cheap enough.
  if (!chunk || chunk->isInQueue()) return;
  chunk->Set(ChunkFlags::InQueue);
  refresh_.push_back(chunk);
}

void ChunkRefreshScheduler::RequestWithFaceNeighbours(Chunk* chunk) {
  if (!chunk || chunk->Has(ChunkFlags::NeedsEvaluation)) return;
  chunk->Set(ChunkFlags::NeedsEvaluation);
  evaluate_.push_back(chunk);
}

void ChunkRefreshScheduler::RequestBorder(Chunk* chunk) {
  if (!generating_) {
    Request(chunk);
  } else if (std::find(held_.begin(), held_.end(), chunk) == held_.end()) {
    held_.push_back(chunk);
  }
}

void ChunkRefreshScheduler::RefreshNow(Chunk* chunk) {
  work_.Populate(*chunk);
  work_.Light(*chunk);
  Mesh(chunk);
}

bool ChunkRefreshScheduler::Scheduled(const Chunk* chunk) const {
  return chunk->isInQueue() || mesh_later_.count(const_cast<Chunk*>(chunk));
}

void ChunkRefreshScheduler::FormGroup(std::vector<Chunk*> chunks, ChunkCoord centre) {
  for (Chunk* chunk : std::exchange(held_, {}))
    if (!mesh_later_.count(chunk)) chunks.push_back(chunk);
  // Top layer first (light comes from above, and a chunk lit before the one
  // over it would take open sky for its light), nearest first in a layer.
  auto order = [&](const Chunk* c) {
    const glm::ivec3 d = c->coord() - centre;
    return std::make_tuple(-c->coord().y, d.x * d.x + d.z * d.z, c->coord().z, c->coord().x);
  };
  std::sort(chunks.begin(), chunks.end(), [&](const Chunk* x, const Chunk* y) { return order(x) > order(y); });
  for (Chunk* chunk : chunks) {
    mesh_later_.insert(chunk);
    light_waiting_.insert(chunk);
  }
  if (!chunks.empty()) mesh_order_stale_ = true;
  light_later_ = std::move(chunks);
}

void ChunkRefreshScheduler::Run(int meshBudget, int lightBudget, ChunkCoord centre) {
  for (Chunk* chunk : std::exchange(evaluate_, {})) {
    chunk->Set(ChunkFlags::NeedsEvaluation, false);
    Request(chunk);
    for (const glm::ivec3& n : kFaceNormals)
      if (Chunk* other = map_.GetChunk(chunk->coord() + n); other && other->isRendered()) Request(other);
  }
  if (!refresh_.empty()) {
    // Top chunks first: light comes from above. A chunk the group has still
    // to light is lit there, with what was asked of it.
    std::vector<Chunk*> batch = std::exchange(refresh_, {});
    std::erase_if(batch, [&](Chunk* chunk) {
      if (!light_waiting_.count(chunk)) return false;
      chunk->Set(ChunkFlags::InQueue, false);
      return true;
    });
    std::stable_sort(batch.begin(), batch.end(),
                     [](const Chunk* a, const Chunk* b) { return a->coord().y > b->coord().y; });
    for (Chunk* chunk : batch) {
      work_.Populate(*chunk);
      work_.Light(*chunk);
    }
    const std::unordered_set<const Chunk*> members(batch.begin(), batch.end());
    work_.SpreadLight(batch, members);
    for (Chunk* chunk : batch) {
      chunk->Set(ChunkFlags::InQueue, false);
      if (!mesh_later_.count(chunk)) Mesh(chunk);
    }
  }
  LightGroup(lightBudget);
  MeshGroup(meshBudget, centre);
}

void ChunkRefreshScheduler::LightGroup(int budget) {
  for (int lit = 0; !light_later_.empty() && (budget < 0 || lit < budget); ++lit) {
    Chunk* chunk = light_later_.back();
    light_later_.pop_back();
    light_waiting_.erase(chunk);
    work_.Populate(*chunk);
    // Settled inside against the group's chunks lit before it; its light then
    // brightens theirs, and what that brightens, until nothing does.
    work_.Light(*chunk);
    group_lit_.insert(chunk);
    work_.SpreadLight({chunk}, group_lit_);
  }
  // Let go of the group's set once it is lit (clearing an empty set with the
  // buckets of a large group would cost every later frame their sweep).
  if (light_later_.empty() && !group_lit_.empty()) group_lit_ = {};
}

bool ChunkRefreshScheduler::LightSettledAround(const Chunk* chunk) const {
  // The group is lit a layer at a time, top first. Lighting a chunk changes
  // the light of the group's chunks only in its own layer and the one above,
  // no farther sideways than the next chunk: what leaves it loses one a cell
  // except falling, and falling leads into layers not lit yet. So a chunk's
  // light is final once the layer below it is lit, and its mesh, which reads
  // one cell into the chunks around it, those below too, once the layer two
  // below is.
  return light_later_.empty() || light_later_.back()->coord().y < chunk->coord().y - 2;
}

void ChunkRefreshScheduler::MeshGroup(int budget, ChunkCoord centre) {
  if (mesh_later_.empty() || budget == 0) return;
  // The key is unique per chunk, so the order (and what each frame meshes)
  // does not depend on when it was last sorted.
  auto distance = [&](const Chunk* c) {
    const glm::ivec3 d = c->coord() - centre;
    return std::make_tuple(d.x * d.x + d.y * d.y * 4 + d.z * d.z, c->coord().y, c->coord().z, c->coord().x);
  };
  if (mesh_order_stale_ || centre != order_centre_) {
    std::vector<Chunk*> all(mesh_later_.begin(), mesh_later_.end());
    std::sort(all.begin(), all.end(), [&](const Chunk* x, const Chunk* y) { return distance(x) < distance(y); });
    mesh_layers_.clear();
    for (Chunk* chunk : all) {
      const int y = chunk->coord().y;
      auto layer = std::find_if(mesh_layers_.begin(), mesh_layers_.end(), [y](const MeshLayer& l) { return l.y == y; });
      if (layer == mesh_layers_.end()) layer = mesh_layers_.insert(mesh_layers_.end(), MeshLayer{y, {}, 0});
      layer->order.push_back(chunk);
    }
    std::sort(mesh_layers_.begin(), mesh_layers_.end(),
              [](const MeshLayer& a, const MeshLayer& b) { return a.y > b.y; });
    order_centre_ = centre;
    mesh_order_stale_ = false;
  }
  // The chunks ready to mesh, nearest first: those of the layers whose light
  // has settled, taken from each layer's list in turn by distance.
  auto ready = [&](Chunk* chunk) { return chunk->isLit() && !chunk->isInQueue() && !light_waiting_.count(chunk); };
  struct Head {
    MeshLayer* layer;
    std::size_t at;
  };
  std::vector<Head> heads;
  for (MeshLayer& layer : mesh_layers_) {
    while (layer.front < layer.order.size() && !mesh_later_.count(layer.order[layer.front])) ++layer.front;
    if (layer.front < layer.order.size() && LightSettledAround(layer.order[layer.front]))
      heads.push_back({&layer, layer.front});
  }
  auto advance = [&](Head& h) {
    const std::vector<Chunk*>& order = h.layer->order;
    while (h.at < order.size() && !(mesh_later_.count(order[h.at]) && ready(order[h.at]))) ++h.at;
  };
  for (Head& h : heads) advance(h);
  std::vector<Chunk*> picked;
  while (budget < 0 || picked.size() < static_cast<std::size_t>(budget)) {
    Head* next = nullptr;
    for (Head& h : heads)
      if (h.at < h.layer->order.size() &&
          (!next || distance(h.layer->order[h.at]) < distance(next->layer->order[next->at])))
        next = &h;
    if (!next) break;
    picked.push_back(next->layer->order[next->at++]);
    advance(*next);
  }
  for (Chunk* chunk : picked) Mesh(chunk);
}

void ChunkRefreshScheduler::Mesh(Chunk* chunk) {
  chunk->Set(ChunkFlags::InQueue, false);
  mesh_later_.erase(chunk);
  work_.Mesh(*chunk);
}

}  // namespace voxel
