// The first lighting of the game, a voxel at a time; LightChunk must give the
// same light in every cell, and the tests and benchmarks hold it to that. It
// was written for chunks holding an array of whole voxels, and works on such
// a copy of the chunk's cells, written back once.
#include <algorithm>
#include <array>
#include <vector>

#include "voxel/world_lighting.h"

namespace voxel {
namespace {

// A chunk's cells as whole voxels, the way chunks once held them.
struct Cells {
  explicit Cells(const Chunk& chunk) {
    for (int i = 0; i < kChunkVoxels; ++i) all[static_cast<std::size_t>(i)] = chunk.voxel(i);
  }
  Voxel& voxel(int i) { return all[static_cast<std::size_t>(i)]; }
  std::array<Voxel, kChunkVoxels>& voxels() { return all; }
  const std::array<Voxel, kChunkVoxels>& voxels() const { return all; }
  std::array<Voxel, kChunkVoxels> all;
};

constexpr std::uint8_t kSun = 15;

bool StopsLight(const Voxel& v) { return !v.IsEmpty() && v.opaque >= 15; }
int Absorb(const Voxel& v) { return v.IsEmpty() ? 0 : v.opaque; }
bool InChunk(glm::ivec3 q) {
  return q.x >= 0 && q.y >= 0 && q.z >= 0 && q.x < kChunkSize && q.y < kChunkSize && q.z < kChunkSize;
}

// The queues below are worked first in, first out, but the light they end with
// does not depend on the order: a cell is raised to the brightest any
// neighbour gives it, and only ever raised.
template <std::uint8_t Voxel::*Field>
void Spread(Cells& chunk, std::vector<int>& queue) {
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int index = queue[head];
    const int light = chunk.voxel(index).*Field;
    if (light <= 1) continue;
    const glm::ivec3 p = LocalOfIndex(index);
    for (const glm::ivec3& n : kFaceNormals) {
      const glm::ivec3 q = p + n;
      if (!InChunk(q)) continue;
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
  queue.clear();
}

enum class Openness { Mixed, Open, Closed };

// Open: every cell lets light through untouched; Closed: every cell stops it.
Openness Classify(const Cells& chunk) {
  bool open = true, closed = true;
  for (const Voxel& v : chunk.voxels()) {
    open = open && v.IsEmpty();
    closed = closed && StopsLight(v);
    if (!open && !closed) return Openness::Mixed;
  }
  return open ? Openness::Open : Openness::Closed;
}

}  // namespace

void LightChunkPlain(const VoxelMap& map, const TerrainGenerator& terrain, Chunk& whole) {
  Cells chunk(whole);
  struct WriteBack {
    Chunk& to;
    Cells& from;
    ~WriteBack() {
      for (int i = 0; i < kChunkVoxels; ++i) to.SetLight(i, from.voxel(i).light, from.voxel(i).torchLight);
    }
  } writeBack{whole, chunk};
  const ChunkCoord coord = whole.coord();
  const Cell origin = whole.origin();
  const Openness openness = Classify(chunk);
  if (openness == Openness::Closed) {
    // No light gets into a cell, from above, beside or a torch.
    for (Voxel& v : chunk.voxels()) v.light = v.torchLight = 0;
    return;
  }
  const Chunk* above = map.GetChunk(coord + glm::ivec3(0, 1, 0));
  std::array<int, kChunkSize * kChunkSize> falling{};  // the light entering each column from above, by z * 16 + x
  bool allSun = true;
  for (int z = 0; z < kChunkSize; ++z)
    for (int x = 0; x < kChunkSize; ++x) {
      int incoming;
      if (above && above->isLit()) {
        const Voxel& top = above->voxel(VoxelIndex(x, 0, z));
        incoming = StopsLight(top) ? 0 : top.light;
      } else {
        // Nothing lit above yet: open sky down to the terrain surface.
        incoming = origin.y + kChunkSize > terrain.SurfaceHeight(origin.x + x, origin.z + z) ? kSun : 0;
      }
      falling[static_cast<std::size_t>(z * kChunkSize + x)] = incoming;
      allSun = allSun && incoming == kSun;
    }
  std::vector<int> queue;
  queue.reserve(kChunkVoxels);
  if (openness == Openness::Open && allSun) {
    // Sunlight fills every cell; nothing beside can be brighter.
    for (Voxel& v : chunk.voxels()) {
      v.light = kSun;
      v.torchLight = 0;
    }
  } else {
    for (int z = 0; z < kChunkSize; ++z)
      for (int x = 0; x < kChunkSize; ++x) {
        int incoming = falling[static_cast<std::size_t>(z * kChunkSize + x)];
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
      const Chunk* other = map.GetChunk(coord + n);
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
  }

  ForEachTorchSeed(map, whole, [&](int i, int level) {
    Voxel& v = chunk.voxel(i);
    if (StopsLight(v) || v.torchLight >= level) return;
    v.torchLight = static_cast<std::uint8_t>(level);
    queue.push_back(i);
  });
  Spread<&Voxel::torchLight>(chunk, queue);
}

}  // namespace voxel
