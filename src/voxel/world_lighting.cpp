// Chunk lighting: sunlight falling straight down and spreading sideways, and
// torch light spreading from torches. Light is worked out one chunk at a time,
// reading what the chunk above and the chunks beside hold on their borders.
// Light then crosses the borders between chunks lit together (a frame's
// batch, or the chunks lit so far of a group the view area brought) both ways
// until none brightens, which leaves each the light it would get refreshed
// again against the others as they now stand.
// Known limit: light only brightens in that pass, so light a change takes
// away from a neighbour outside the batch, or one lit before it, stays there
// until that neighbour is refreshed after it.
//
// Most chunks of a world are open sky or buried rock; those are lit without
// spreading anything (full sunlight in every cell, or none), which gives the
// same light the spreading would.
#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_set>
#include <utility>
#include <vector>

#include "voxel/world_lighting.h"

namespace voxel {
namespace {

constexpr std::uint8_t kSun = 15;
// A cell's cost when it stops light: light minus it is below zero, so a
// spreading step never raises such a cell.
constexpr std::uint8_t kStops = 0xFF;
constexpr int kRow = kChunkSize, kLayer = kChunkSize * kChunkSize;

bool StopsLight(const Voxel& v) { return !v.IsEmpty() && v.opaque >= 15; }
int Absorb(const Voxel& v) { return v.IsEmpty() ? 0 : v.opaque; }
bool InChunk(glm::ivec3 q) {
  return q.x >= 0 && q.y >= 0 && q.z >= 0 && q.x < kChunkSize && q.y < kChunkSize && q.z < kChunkSize;
}

// Cells waiting to pass their light on, first in, first out. A cell is held at
// most once (raised again while waiting, it passes on its latest light), so
// the ring never holds more than the chunk's cells.
class CellQueue {
 public:
  void Push(int i) {
    if (waiting_[static_cast<std::size_t>(i)]) return;
    waiting_[static_cast<std::size_t>(i)] = 1;
    ring_[(head_ + count_) & (kChunkVoxels - 1)] = static_cast<std::uint16_t>(i);
    ++count_;
  }
  bool Empty() const { return count_ == 0; }
  int Pop() {
    const int i = ring_[head_];
    head_ = (head_ + 1) & (kChunkVoxels - 1);
    --count_;
    waiting_[static_cast<std::size_t>(i)] = 0;
    return i;
  }

 private:
  std::array<std::uint16_t, kChunkVoxels> ring_;
  std::array<std::uint8_t, kChunkVoxels> waiting_{};
  int head_ = 0, count_ = 0;
};

// The light a chunk's cells end with does not depend on the order the queue is
// worked: a cell is raised to the brightest any neighbour gives it, and only
// ever raised.
void Spread(const std::uint8_t* cost, std::uint8_t* light, CellQueue& queue) {
  while (!queue.Empty()) {
    const int i = queue.Pop();
    const int level = light[i] - 1;
    if (level <= 0) continue;
    auto pass = [&](int j) {
      const int next = level - cost[j];
      if (next > light[j]) {
        light[j] = static_cast<std::uint8_t>(next);
        queue.Push(j);
      }
    };
    const int x = i & (kChunkSize - 1), z = (i / kRow) & (kChunkSize - 1), y = i / kLayer;
    if (x < kChunkSize - 1) pass(i + 1);
    if (x > 0) pass(i - 1);
    if (y < kChunkSize - 1) pass(i + kLayer);
    if (y > 0) pass(i - kLayer);
    if (z < kChunkSize - 1) pass(i + kRow);
    if (z > 0) pass(i - kRow);
  }
}

// The cell across a border, in the neighbour's own coordinates.
glm::ivec3 Across(glm::ivec3 p, glm::ivec3 n) { return p + n - n * kChunkSize; }

// Would light `level` leaving a cell over the border in direction n brighten
// anything in `target`, starting at its cell q? Down, light falls into the
// column as sunlight from above does (no loss but what cells absorb), so any
// cell of the column may be the one it brightens.
bool BrightensAcross(const Chunk& target, glm::ivec3 q, glm::ivec3 n, int level) {
  if (n.y < 0) {
    for (int y = kChunkSize - 1; y >= 0 && level > 0; --y) {
      const Voxel& v = target.voxel(VoxelIndex(q.x, y, q.z));
      if (StopsLight(v)) return false;
      level = std::max(0, level - Absorb(v));
      if (level > v.light) return true;
    }
    return false;
  }
  const Voxel& v = target.voxel(VoxelIndex(q));
  return !StopsLight(v) && level - 1 - Absorb(v) > v.light;
}

}  // namespace

void LightChunk(const VoxelMap& map, const TerrainGenerator& terrain, Chunk& chunk) {
  struct Work {
    std::array<std::uint8_t, kChunkVoxels> cost;  // what each cell absorbs, kStops when it stops light
    std::array<std::uint8_t, kChunkVoxels> sun, torch;
    CellQueue queue;
  } work;
  std::uint8_t* const cost = work.cost.data();
  std::uint8_t* const sun = work.sun.data();
  std::uint8_t* const torch = work.torch.data();
  CellQueue& queue = work.queue;

  // Open: every cell lets light through untouched; closed: every cell stops it.
  bool open = true, closed = true;
  const std::vector<VoxelLook>& looks = chunk.looks();
  // A chunk has a handful of looks, a house's chunk a few hundred.
  std::array<std::uint8_t, 512> few;
  std::vector<std::uint8_t> many;
  if (looks.size() > few.size()) many.resize(looks.size());
  std::uint8_t* const costOfLook = many.empty() ? few.data() : many.data();
  for (std::size_t k = 0; k < looks.size(); ++k) {
    const VoxelLook& l = looks[k];
    costOfLook[k] =
        l.hasContent != static_cast<std::uint8_t>(VoxelContent::Solid) ? 0 : (l.opaque >= 15 ? kStops : l.opaque);
  }
  if (const std::uint16_t* cells = chunk.lookIndices()) {
    for (int i = 0; i < kChunkVoxels; ++i) {
      const std::uint8_t c = costOfLook[cells[i]];
      cost[i] = c;
      open = open && c == 0;
      closed = closed && c == kStops;
    }
  } else {
    std::fill(work.cost.begin(), work.cost.end(), costOfLook[0]);
    open = costOfLook[0] == 0;
    closed = costOfLook[0] == kStops;
  }
  if (closed) {
    // No light gets into a cell, from above, beside or a torch.
    std::fill(work.sun.begin(), work.sun.end(), std::uint8_t{0});
    chunk.SetLights(sun, sun);
    return;
  }

  const Cell origin = chunk.origin();
  const Chunk* above = map.GetChunk(chunk.coord() + glm::ivec3(0, 1, 0));
  std::array<int, kLayer> falling;  // the light entering each column from above, by z * 16 + x
  if (above && above->isLit()) {
    for (int i = 0; i < kLayer; ++i) {
      const Voxel& top = above->voxel(i);
      falling[static_cast<std::size_t>(i)] = StopsLight(top) ? 0 : top.light;
    }
  } else {
    // Nothing lit above yet: open sky down to the terrain surface.
    const auto heights = terrain.ColumnHeights(chunk.coord().x, chunk.coord().z);
    for (int i = 0; i < kLayer; ++i)
      falling[static_cast<std::size_t>(i)] = origin.y + kChunkSize > heights[static_cast<std::size_t>(i)] ? kSun : 0;
  }
  const bool allSun = std::all_of(falling.begin(), falling.end(), [](int l) { return l == kSun; });

  std::fill(work.torch.begin(), work.torch.end(), std::uint8_t{0});
  if (open && allSun) {
    // Sunlight fills every cell; nothing beside can be brighter.
    std::fill(work.sun.begin(), work.sun.end(), kSun);
  } else {
    for (int column = 0; column < kLayer; ++column) {
      int incoming = falling[static_cast<std::size_t>(column)];
      for (int i = column + (kChunkSize - 1) * kLayer; i >= 0; i -= kLayer) {
        const std::uint8_t c = cost[i];
        if (c == kStops) {
          sun[i] = 0;
          incoming = 0;
          continue;
        }
        incoming = std::max(0, incoming - c);
        sun[i] = static_cast<std::uint8_t>(incoming);
        if (incoming > 1) queue.Push(i);
      }
    }
    // Light from the chunks beside and below, as they stand.
    for (const glm::ivec3& n : kFaceNormals) {
      if (n.y > 0) continue;
      const Chunk* other = map.GetChunk(chunk.coord() + n);
      if (!other || !other->isLit()) continue;
      const int axis = n.x != 0 ? 0 : (n.y != 0 ? 1 : 2);
      const int step[3] = {1, kLayer, kRow};
      const int mine = n[axis] > 0 ? kChunkSize - 1 : 0, theirs = kChunkSize - 1 - mine;
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      for (int a = 0; a < kChunkSize; ++a)
        for (int b = 0; b < kChunkSize; ++b) {
          const int rest = a * step[u] + b * step[w];
          const int i = mine * step[axis] + rest;
          const Voxel& o = other->voxel(theirs * step[axis] + rest);
          if (cost[i] == kStops || StopsLight(o)) continue;
          const int next = o.light - 1 - cost[i];
          if (next > sun[i]) {
            sun[i] = static_cast<std::uint8_t>(next);
            queue.Push(i);
          }
        }
    }
    Spread(cost, sun, queue);
  }

  ForEachTorchSeed(map, chunk, [&](int i, int level) {
    if (cost[i] == kStops || torch[i] >= level) return;
    torch[i] = static_cast<std::uint8_t>(level);
    queue.Push(i);
  });
  Spread(cost, torch, queue);

  chunk.SetLights(sun, torch);
}

void SpreadLightAcross(const VoxelMap& map, const std::vector<Chunk*>& from,
                       const std::unordered_set<const Chunk*>& members) {
  // The rules are LightChunk's, applied from a brighter cell to its
  // neighbours wherever they are among the members: inside a chunk and
  // sideways or upwards over a border light loses one and what the cell
  // absorbs; down over a border it falls into the column below as sunlight
  // from above does. Inside each chunk light is settled already, so the only
  // cells to start from are those on a border of `from` that brighten the
  // cell across it.
  std::vector<std::pair<Chunk*, int>> queue;
  for (Chunk* chunk : from)
    for (const glm::ivec3& n : kFaceNormals) {
      const Chunk* target = map.GetChunk(chunk->coord() + n);
      if (!target || !members.count(target)) continue;
      const int axis = n.x != 0 ? 0 : (n.y != 0 ? 1 : 2);
      const int u = (axis + 1) % 3, w = (axis + 2) % 3;
      glm::ivec3 p(0);
      p[axis] = n[axis] > 0 ? kChunkSize - 1 : 0;
      for (p[u] = 0; p[u] < kChunkSize; ++p[u])
        for (p[w] = 0; p[w] < kChunkSize; ++p[w]) {
          const int index = VoxelIndex(p);
          const int light = chunk->voxel(index).light;
          if (light > 0 && BrightensAcross(*target, Across(p, n), n, light)) queue.emplace_back(chunk, index);
        }
    }
  auto raise = [&](Chunk* chunk, int index, int level) {
    const std::uint8_t lit = chunk->LightByte(index);
    if (level <= lit >> 4) return;
    chunk->SetLight(index, level, lit & 0x0F);
    queue.emplace_back(chunk, index);
  };
  for (std::size_t head = 0; head < queue.size(); ++head) {
    auto [chunk, index] = queue[head];
    const int light = chunk->voxel(index).light;
    const glm::ivec3 p = LocalOfIndex(index);
    for (const glm::ivec3& n : kFaceNormals) {
      glm::ivec3 q = p + n;
      Chunk* target = chunk;
      if (!InChunk(q)) {
        target = map.GetChunk(chunk->coord() + n);
        if (!target || !members.count(target)) continue;
        q = Across(p, n);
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
