// Chunk lighting: sunlight falling straight down and spreading sideways, and
// torch light spreading from torches. Light is worked out one chunk at a time,
// reading what the chunk above and the chunks beside hold on their borders.
// Chunks refreshed together (a frame's batch) then pass light across the
// borders between them both ways until none brightens, which leaves each the
// light it would get refreshed again against the others as they now stand.
// Known limit: light only brightens in that pass, so light a change takes
// away from a neighbour outside the batch, or one lit before it, stays there
// until that neighbour is refreshed after it.
#include <algorithm>
#include <cstdlib>
#include <deque>
#include <unordered_set>
#include <utility>

#include "voxel/voxel_world.h"

namespace voxel {
namespace {

constexpr std::uint8_t kSun = 15;
constexpr std::uint8_t kTorch = 14;

bool StopsLight(const Voxel& v) { return !v.IsEmpty() && v.opaque >= 15; }
int Absorb(const Voxel& v) { return v.IsEmpty() ? 0 : v.opaque; }

template <std::uint8_t Voxel::*Field>
void Spread(Chunk& chunk, std::deque<int>& queue) {
  while (!queue.empty()) {
    const int index = queue.front();
    queue.pop_front();
    const int light = chunk.voxel(index).*Field;
    if (light <= 1) continue;
    const glm::ivec3 p = LocalOfIndex(index);
    for (const glm::ivec3& n : kFaceNormals) {
      const glm::ivec3 q = p + n;
      if (q.x < 0 || q.y < 0 || q.z < 0 || q.x >= kChunkSize || q.y >= kChunkSize || q.z >= kChunkSize) continue;
      const int qi = VoxelIndex(q);
      Voxel& v = chunk.voxel(qi);
      if (StopsLight(v)) continue;
      const int next = light - 1 - Absorb(v);
      if (next > v.*Field) {
        v.*Field = static_cast<std::uint8_t>(next);
        queue.push_back(qi);
      }
    }
  }
}

}  // namespace

void VoxelWorld::ComputeLight(Chunk& chunk) {
  ++chunk.lightRevision;
  chunk.Set(ChunkFlags::Lit);
  const Cell origin = chunk.origin();
  const Chunk* above = map_.GetChunk(chunk.coord() + glm::ivec3(0, 1, 0));
  std::deque<int> queue;
  for (int z = 0; z < kChunkSize; ++z)
    for (int x = 0; x < kChunkSize; ++x) {
      int incoming;
      if (above && above->isLit()) {
        const Voxel& top = above->voxel(VoxelIndex(x, 0, z));
        incoming = StopsLight(top) ? 0 : top.light;
      } else {
        // Nothing lit above yet: open sky down to the terrain surface.
        incoming = origin.y + kChunkSize > terrain_->SurfaceHeight(origin.x + x, origin.z + z) ? kSun : 0;
      }
      for (int y = kChunkSize - 1; y >= 0; --y) {
        Voxel& v = chunk.voxel(VoxelIndex(x, y, z));
        v.torchLight = 0;
        if (StopsLight(v)) {
          v.light = 0;
          incoming = 0;
          continue;
        }
        incoming = std::max(0, incoming - Absorb(v));
        v.light = static_cast<std::uint8_t>(incoming);
        if (incoming > 1) queue.push_back(VoxelIndex(x, y, z));
      }
    }
  // Light from the chunks beside and below, as they stand.
  for (const glm::ivec3& n : kFaceNormals) {
    if (n.y > 0) continue;
    const Chunk* other = map_.GetChunk(chunk.coord() + n);
    if (!other || !other->isLit()) continue;
    const int axis = n.x != 0 ? 0 : (n.y != 0 ? 1 : 2);
    const int mine = n[axis] > 0 ? kChunkSize - 1 : 0, theirs = kChunkSize - 1 - mine;
    for (int i = 0; i < kChunkSize; ++i)
      for (int j = 0; j < kChunkSize; ++j) {
        glm::ivec3 p(0), q(0);
        const int u = (axis + 1) % 3, w = (axis + 2) % 3;
        p[axis] = mine, p[u] = i, p[w] = j;
        q[axis] = theirs, q[u] = i, q[w] = j;
        Voxel& v = chunk.voxel(VoxelIndex(p));
        const Voxel& o = other->voxel(VoxelIndex(q));
        if (StopsLight(v) || StopsLight(o)) continue;
        const int next = o.light - 1 - Absorb(v);
        if (next > v.light) {
          v.light = static_cast<std::uint8_t>(next);
          queue.push_back(VoxelIndex(p));
        }
      }
  }
  Spread<&Voxel::light>(chunk, queue);

  // Torches in this chunk and near it; a torch outside lights the nearest cell
  // of this chunk as if the way there were open.
  for (int dy = -1; dy <= 1; ++dy)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const Chunk* other = map_.GetChunk(chunk.coord() + glm::ivec3(dx, dy, dz));
        if (!other) continue;
        for (const TorchInstance& t : other->torches()) {
          const glm::ivec3 local = t.cell - origin;
          const glm::ivec3 near = glm::clamp(local, glm::ivec3(0), glm::ivec3(kChunkSize - 1));
          const glm::ivec3 d = glm::abs(local - near);
          const int level = kTorch - (d.x + d.y + d.z);
          if (level <= 1) continue;
          Voxel& v = chunk.voxel(VoxelIndex(near));
          if (StopsLight(v) || v.torchLight >= level) continue;
          v.torchLight = static_cast<std::uint8_t>(level);
          queue.push_back(VoxelIndex(near));
        }
      }
  Spread<&Voxel::torchLight>(chunk, queue);
}

void VoxelWorld::SpreadLightAcross(const std::vector<Chunk*>& batch) {
  // The rules are ComputeLight's, applied from a brighter cell to its
  // neighbours wherever they are in the batch: inside a chunk and sideways or
  // upwards over a border light loses one and what the cell absorbs; down over
  // a border it falls into the column below as sunlight from above does.
  const std::unordered_set<const Chunk*> members(batch.begin(), batch.end());
  std::deque<std::pair<Chunk*, int>> queue;
  for (Chunk* chunk : batch)
    for (int i = 0; i < kChunkVoxels; ++i) {
      const glm::ivec3 p = LocalOfIndex(i);
      const bool border = p.x == 0 || p.y == 0 || p.z == 0 || p.x == kChunkSize - 1 || p.y == kChunkSize - 1 ||
                          p.z == kChunkSize - 1;
      if (border && chunk->voxel(i).light > 0) queue.emplace_back(chunk, i);
    }
  auto raise = [&](Chunk* chunk, int index, int level) {
    Voxel& v = chunk->voxel(index);
    if (level <= v.light) return;
    v.light = static_cast<std::uint8_t>(level);
    queue.emplace_back(chunk, index);
  };
  while (!queue.empty()) {
    auto [chunk, index] = queue.front();
    queue.pop_front();
    const int light = chunk->voxel(index).light;
    const glm::ivec3 p = LocalOfIndex(index);
    for (const glm::ivec3& n : kFaceNormals) {
      glm::ivec3 q = p + n;
      Chunk* target = chunk;
      if (q.x < 0 || q.y < 0 || q.z < 0 || q.x >= kChunkSize || q.y >= kChunkSize || q.z >= kChunkSize) {
        target = map_.GetChunk(chunk->coord() + n);
        if (!target || !members.count(target)) continue;
        q -= n * kChunkSize;
        if (n.y < 0) {
          int incoming = light;
          for (int y = kChunkSize - 1; y >= 0 && incoming > 0; --y) {
            const int qi = VoxelIndex(q.x, y, q.z);
            const Voxel& v = target->voxel(qi);
            if (StopsLight(v)) break;
            incoming = std::max(0, incoming - Absorb(v));
            raise(target, qi, incoming);
          }
          continue;
        }
      }
      const int qi = VoxelIndex(q);
      const Voxel& v = target->voxel(qi);
      if (!StopsLight(v)) raise(target, qi, light - 1 - Absorb(v));
    }
  }
}

}  // namespace voxel
