#pragma once
// Lighting one chunk against the chunks around it in a map: sunlight falling
// straight down and spreading sideways, torch light spreading from torches.
// Where nothing lit lies above a chunk, sunlight reaches down to the terrain
// surface of each column.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include <glm/glm.hpp>

#include "voxel/terrain_generator.h"
#include "voxel/voxel_map.h"

namespace voxel {

// A torch's light in its own cell; one less each cell away.
inline constexpr std::uint8_t kTorch = 14;

// Where the torches of `chunk` and of the 26 chunks around it start their
// light inside `chunk`: visit(index of the cell, level) for each torch that
// reaches it with more than 1. A torch outside lights the nearest cell of the
// chunk as if the way there were open.
template <class Visit>
void ForEachTorchSeed(const VoxelMap& map, const Chunk& chunk, Visit&& visit) {
  const Cell origin = chunk.origin();
  for (int dy = -1; dy <= 1; ++dy)
    for (int dz = -1; dz <= 1; ++dz)
      for (int dx = -1; dx <= 1; ++dx) {
        const Chunk* other = map.GetChunk(chunk.coord() + glm::ivec3(dx, dy, dz));
        if (!other) continue;
        for (const TorchInstance& t : other->torches()) {
          const glm::ivec3 local = t.cell - origin;
          const glm::ivec3 near = glm::clamp(local, glm::ivec3(0), glm::ivec3(kChunkSize - 1));
          const glm::ivec3 d = glm::abs(local - near);
          const int level = kTorch - (d.x + d.y + d.z);
          if (level > 1) visit(VoxelIndex(near), level);
        }
      }
}

// Sets the light and torch light of every cell of `chunk`, reading the lit
// chunks beside, above and below as they stand, and the torches of the 26
// around it. Works on byte copies of the chunk's cells; the result is the same
// as LightChunkPlain's in every cell.
void LightChunk(const VoxelMap& map, const TerrainGenerator& terrain, Chunk& chunk);

// After LightChunk of each: light leaving the chunks of `from` spreads
// through `members` (which hold them), over borders both ways, until none
// brightens; the members must each be settled inside already.
void SpreadLightAcross(const VoxelMap& map, const std::vector<Chunk*>& from,
                       const std::unordered_set<const Chunk*>& members);

// The same rules worked a voxel at a time through the chunk's cells: simple to
// read, slow. Kept to check and measure LightChunk against.
void LightChunkPlain(const VoxelMap& map, const TerrainGenerator& terrain, Chunk& chunk);

}  // namespace voxel
