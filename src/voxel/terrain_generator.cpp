/*
 * Builds a chunk's ground, water, tall grass and trees from hashes of the seed and world
 * coordinates. Generate copies the chunk into a Cells, fills it column by column through Put, lets
 * PlaceTrees add to the same copy, then stores it back with one SetLooks. Put by default writes
 * just to empty cells, so what comes first wins: cells the chunk already held, then terrain, then
 * leaves. Neighbouring chunks are not read; a tree crossing a border matches because both sides
 * compute the same hashes.
 */
#include "voxel/terrain_generator.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace voxel {
namespace {

std::uint32_t Mix(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

float Smooth(float t) { return t * t * (3 - 2 * t); }

constexpr int kTrunkHeight = 4;
constexpr int kCrownRadius = 2;

}  // namespace

// The types are looked up once, so they must be registered before this runs, and the registry must
// outlive the generator, which keeps a reference. An unknown name gives 0, which Generate takes as
// nothing to place.
TerrainGenerator::TerrainGenerator(TerrainSettings settings, const VoxelDefinitions& types)
    : settings_(settings), types_(types) {
  grass_ = types_.FindIndex("Grass");
  dirt_ = types_.FindIndex("Dirt");
  stone_ = types_.FindIndex("Stone");
  sand_ = types_.FindIndex("Sand");
  water_ = types_.FindIndex("Water");
  wood_ = types_.FindIndex("Wood");
  leaves_ = types_.FindIndex("Leaves");
  tallGrass_ = types_.FindIndex("TallGrass");
}

// Gives a repeatable value from 0 up to but not including 1: the low 24 bits over 2^24, which a
// float holds exactly. The salt separates the uses: 11 for noise, 23 for tall grass, 37 for trees.
float TerrainGenerator::Hash01(int x, int z, std::uint32_t salt) const {
  std::uint32_t h = Mix(static_cast<std::uint32_t>(x) * 0x9E3779B1U ^ Mix(static_cast<std::uint32_t>(z) + salt) ^
                        settings_.seed * 0x85EBCA77U);
  return static_cast<float>(h & 0xFFFFFF) / float(0x1000000);
}

float TerrainGenerator::Noise(float x, float z) const {
  // Rounding down keeps the lattice even across zero: x = -0.25 gives ix = -1 and a fraction of
  // 0.75, where a plain cast would give 0 and -0.25.
  int ix = static_cast<int>(std::floor(x)), iz = static_cast<int>(std::floor(z));
  float fx = Smooth(x - ix), fz = Smooth(z - iz);
  float a = Hash01(ix, iz, 11), b = Hash01(ix + 1, iz, 11);
  float c = Hash01(ix, iz + 1, 11), d = Hash01(ix + 1, iz + 1, 11);
  return (a + (b - a) * fx) * (1 - fz) + (c + (d - c) * fx) * fz;
}

int TerrainGenerator::SurfaceHeight(int x, int z) const {
  if (settings_.flat) return static_cast<int>(settings_.baseHeight);
  float sum = 0, amp = 1, norm = 0, freq = 1.0f / settings_.hillScale;
  for (int octave = 0; octave < 4; ++octave) {
    sum += amp * Noise(x * freq + octave * 17.31f, z * freq - octave * 9.17f);
    norm += amp;
    amp *= 0.5f;
    freq *= 2;
  }
  // The four amplitudes sum to 1.875, which norm divides out; with the default base 4 and hills of
  // 10, heights run from about -6 to 13.
  float n = sum / norm * 2 - 1;  // about -1..1
  return static_cast<int>(std::floor(settings_.baseHeight + n * settings_.hillHeight));
}

std::array<int, kChunkSize * kChunkSize> TerrainGenerator::ColumnHeights(int chunkX, int chunkZ) const {
  constexpr std::size_t kMostColumns = 2048;
  // Without the cast to 32 bits, a negative chunkZ would sign-extend over the x half. (-1, 2)
  // becomes 0xFFFFFFFF00000002.
  const std::uint64_t key =
      std::uint64_t(static_cast<std::uint32_t>(chunkX)) << 32 | static_cast<std::uint32_t>(chunkZ);
  if (auto it = heights_.find(key); it != heights_.end()) return it->second;
  if (heights_.size() >= kMostColumns) heights_.clear();
  std::array<int, kChunkSize * kChunkSize> h;
  for (int z = 0; z < kChunkSize; ++z)
    for (int x = 0; x < kChunkSize; ++x)
      h[static_cast<std::size_t>(z * kChunkSize + x)] = SurfaceHeight(chunkX * kChunkSize + x, chunkZ * kChunkSize + z);
  heights_.emplace(key, h);
  return h;
}

// The chunk's cells while it is generated: its looks and each cell's look,
// stored back at once (written a cell at a time through the chunk they cost
// as much as the rest of the generation).
struct TerrainGenerator::Cells {
  explicit Cells(const Chunk& chunk) : looks(chunk.looks()) {
    if (const std::uint16_t* c = chunk.lookIndices())
      std::copy(c, c + kChunkVoxels, index.begin());
    else
      index.fill(0);
  }
  const VoxelLook& At(int i) const { return looks[index[static_cast<std::size_t>(i)]]; }
  std::vector<VoxelLook> looks;
  std::array<std::uint16_t, kChunkVoxels> index;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> lookOfType;  // type -> its look, as first put
};

// Marks what it writes as Solid, water and plants included, so a later default Put leaves that
// cell alone. The first Put of a type appends a look; later ones reuse it through lookOfType.
void TerrainGenerator::Put(Cells& cells, glm::ivec3 local, std::uint16_t type, bool onlyIfEmpty) const {
  const int i = VoxelIndex(local);
  if (onlyIfEmpty && cells.At(i).hasContent != static_cast<std::uint8_t>(VoxelContent::Empty)) return;
  auto known = std::find_if(cells.lookOfType.begin(), cells.lookOfType.end(), [&](auto& p) { return p.first == type; });
  if (known == cells.lookOfType.end()) {
    const VoxelDefinition* def = types_.Get(type);
    VoxelLook look;
    look.typeIndex = type;
    look.hasContent = static_cast<std::uint8_t>(VoxelContent::Solid);
    look.opaque = def ? def->opacity : 15;
    look.color = kWhite;
    look.flags = 0;
    cells.looks.push_back(look);
    known = cells.lookOfType.insert(cells.lookOfType.end(), {type, static_cast<std::uint16_t>(cells.looks.size() - 1)});
  }
  cells.index[static_cast<std::size_t>(i)] = known->second;
}

void TerrainGenerator::Generate(Chunk& chunk) const {
  const Cell origin = chunk.origin();
  int highest = settings_.seaLevel;
  const auto heights = ColumnHeights(chunk.coord().x, chunk.coord().z);
  Cells cells(chunk);
  for (int z = 0; z < kChunkSize; ++z) {
    for (int x = 0; x < kChunkSize; ++x) {
      const int wx = origin.x + x, wz = origin.z + z;
      const int h = heights[static_cast<std::size_t>(z * kChunkSize + x)];
      highest = std::max(highest, std::max(h, settings_.seaLevel));
      const bool beach = h <= settings_.seaLevel + 1;
      for (int y = 0; y < kChunkSize; ++y) {
        const int wy = origin.y + y;
        std::uint16_t type = 0;
        // With sea level 0, a column of height 5 gets stone up to 1, dirt from 2 to 4, grass at 5
        // and perhaps a tuft at 6; one of height -2 gets stone up to -6, sand from -5 to -2 and
        // water at -1 and 0.
        if (wy > h) {
          if (wy <= settings_.seaLevel)
            type = water_;
          else if (wy == h + 1 && !beach && Hash01(wx, wz, 23) < settings_.grassChance)
            type = tallGrass_;
        } else if (wy == h) {
          type = beach ? sand_ : grass_;
        } else if (wy >= h - 3) {
          type = beach ? sand_ : dirt_;
        } else {
          type = stone_;
        }
        if (type) Put(cells, {x, y, z}, type);
      }
    }
  }
  if (!chunk.Has(ChunkFlags::WithoutTrees)) PlaceTrees(chunk, cells);
  chunk.SetLooks(std::move(cells.looks), cells.index.data());
  // A crown ends kTrunkHeight + 2 above its surface cell, so this sum matches it just while
  // kCrownRadius is 2.
  chunk.Set(ChunkFlags::AboveSurface, origin.y > highest + kTrunkHeight + kCrownRadius);
  chunk.Set(ChunkFlags::Populated);
}

void TerrainGenerator::PlaceTrees(const Chunk& chunk, Cells& cells) const {
  const Cell origin = chunk.origin();
  // Trees rooted within the crown radius of the chunk may reach into it.
  for (int wz = origin.z - kCrownRadius; wz < origin.z + kChunkSize + kCrownRadius; ++wz) {
    for (int wx = origin.x - kCrownRadius; wx < origin.x + kChunkSize + kCrownRadius; ++wx) {
      if (Hash01(wx, wz, 37) >= settings_.treeChance) continue;
      // Columns in the margin lie outside this chunk's ColumnHeights, so the height is computed
      // directly.
      const int h = SurfaceHeight(wx, wz);
      if (h <= settings_.seaLevel + 1) continue;
      const int base = h + 1, top = base + kTrunkHeight;
      if (top + 1 < origin.y || base - 1 >= origin.y + kChunkSize) continue;
      auto inside = [&](Cell c, glm::ivec3& local) {
        local = c - origin;
        return local.x >= 0 && local.y >= 0 && local.z >= 0 && local.x < kChunkSize && local.y < kChunkSize &&
               local.z < kChunkSize;
      };
      glm::ivec3 local;
      // For h = 5 the trunk takes 6 to 9, with leaves two cells out at 9 and 10 and one cell out
      // at 11.
      for (int y = top - 1; y <= top + 1; ++y) {
        const int r = y == top + 1 ? 1 : kCrownRadius;
        for (int dz = -r; dz <= r; ++dz)
          for (int dx = -r; dx <= r; ++dx) {
            if (std::abs(dx) == r && std::abs(dz) == r && r > 1) continue;  // round the corners
            if (inside({wx + dx, y, wz + dz}, local)) Put(cells, local, leaves_);
          }
      }
      // The trunk comes after the crown, to replace the leaf in its top cell.
      for (int y = base; y < top; ++y) {
        if (!inside({wx, y, wz}, local)) continue;
        // This refers into cells.looks, which the Put below may reallocate, so it must not be read
        // after that call.
        const VoxelLook& v = cells.At(VoxelIndex(local));
        // A trunk replaces grass tufts and its own leaves, never a placed block.
        if (v.hasContent == static_cast<std::uint8_t>(VoxelContent::Empty) || v.typeIndex == leaves_ ||
            v.typeIndex == tallGrass_)
          Put(cells, local, wood_, false);
      }
    }
  }
}

}  // namespace voxel
