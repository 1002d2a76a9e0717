#pragma once
// Terrain from a seed: rolling hills of grass over dirt over stone, sand and
// water at sea level, scattered tall grass and trees. The same seed gives the
// same world; a chunk depends only on its own coordinate, so chunks can be made
// in any order.
#include <array>
#include <cstdint>
#include <unordered_map>

#include "voxel/chunk.h"
#include "voxel/voxel_definition.h"

namespace voxel {

struct TerrainSettings {
  std::uint32_t seed = 1;
  int seaLevel = 0;
  float baseHeight = 4;
  float hillHeight = 10;  // amplitude of the hills around baseHeight
  float hillScale = 64;   // cells per hill, roughly
  float treeChance = 0.012f;
  float grassChance = 0.08f;
  bool flat = false;  // every column at baseHeight (tests, demos)
};

class TerrainGenerator {
 public:
  TerrainGenerator(TerrainSettings settings, const VoxelDefinitions& types);

  const TerrainSettings& settings() const { return settings_; }
  // Height of the top solid cell of a column.
  int SurfaceHeight(int x, int z) const;
  // SurfaceHeight of the 16 x 16 columns of a chunk column, by z * 16 + x.
  // Remembered for the chunk columns asked for lately: lighting asks for them
  // again and again as a view area fills.
  std::array<int, kChunkSize * kChunkSize> ColumnHeights(int chunkX, int chunkZ) const;
  // Fills the chunk's empty cells (solid and hole cells stay as they are) and
  // marks it populated. A chunk flagged without trees gets none.
  void Generate(Chunk& chunk) const;

 private:
  float Noise(float x, float z) const;
  float Hash01(int x, int z, std::uint32_t salt) const;
  struct Cells;
  void PlaceTrees(const Chunk& chunk, Cells& cells) const;
  void Put(Cells& cells, glm::ivec3 local, std::uint16_t type, bool onlyIfEmpty = true) const;

  TerrainSettings settings_;
  // ColumnHeights' memory, by chunk column; emptied when it grows past a
  // bound (a view distance of 21 or so: one of 16 asks for about 1,200), so
  // it stays near two megabytes at most.
  mutable std::unordered_map<std::uint64_t, std::array<int, kChunkSize * kChunkSize>> heights_;
  const VoxelDefinitions& types_;
  std::uint16_t grass_, dirt_, stone_, sand_, water_, wood_, leaves_, tallGrass_;
};

}  // namespace voxel
