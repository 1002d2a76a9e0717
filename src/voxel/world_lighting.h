#pragma once
// Lighting one chunk against the chunks around it in a map: sunlight falling
// straight down and spreading sideways, torch light spreading from torches.
// Where nothing lit lies above a chunk, sunlight reaches down to the terrain
// surface of each column.
#include "voxel/terrain_generator.h"
#include "voxel/voxel_map.h"

namespace voxel {

// Sets the light and torch light of every cell of `chunk`, reading the lit
// chunks beside, above and below as they stand, and the torches of the 26
// around it. Works on byte copies of the chunk's cells; the result is the same
// as LightChunkPlain's in every cell.
void LightChunk(const VoxelMap& map, const TerrainGenerator& terrain, Chunk& chunk);

// The same rules worked a voxel at a time through the chunk's cells: simple to
// read, slow. Kept to check and measure LightChunk against.
void LightChunkPlain(const VoxelMap& map, const TerrainGenerator& terrain, Chunk& chunk);

}  // namespace voxel
