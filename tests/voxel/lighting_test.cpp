// The byte-array lighting against the plain voxel-at-a-time one: the same
// scenes built twice, their chunks lit in the same order by each, every cell's
// light and torch light compared. The scenes put light across chunk borders
// in every way it goes: hills, shores and trees, houses of walls, glass and
// doorways standing on a chunk corner, caves under the ground with a shaft to
// the sky, torches beside borders and corners, and random fills of every
// opacity. Lit top down as the world does, and in a shuffled order so that
// chunks are lit beside and below chunks not lit yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "voxel/world_lighting.h"

namespace voxel {
namespace {

const VoxelDefinitions& Types() {
  static const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  return types;
}

Voxel Unfilled(VoxelContent content) {
  Voxel v;
  v.hasContent = static_cast<std::uint8_t>(content);
  return v;
}

Voxel Filled(std::uint16_t type, std::uint8_t opacity) {
  Voxel v;
  v.typeIndex = type;
  v.hasContent = static_cast<std::uint8_t>(VoxelContent::Solid);
  v.opaque = opacity;
  return v;
}

struct Scene {
  explicit Scene(TerrainSettings settings) : terrain(settings, Types()) {}
  VoxelMap map;
  TerrainGenerator terrain;

  void Generate(glm::ivec3 lo, glm::ivec3 hi) {
    for (int y = lo.y; y <= hi.y; ++y)
      for (int z = lo.z; z <= hi.z; ++z)
        for (int x = lo.x; x <= hi.x; ++x) terrain.Generate(*map.GetOrCreateChunk({x, y, z}));
  }
  void Put(Cell c, const char* type) {
    Chunk* chunk;
    int index;
    map.GetVoxelIndex(c, chunk, index, true);
    if (!type) {
      chunk->SetVoxel(index, Unfilled(VoxelContent::Hole));
      return;
    }
    const std::uint16_t t = Types().FindIndex(type);
    chunk->SetVoxel(index, Filled(t, Types().Get(t)->opacity));
  }
  void Torch(Cell c, glm::ivec3 normal = {0, 1, 0}) {
    map.GetOrCreateChunk(ChunkOf(c))->torches().push_back({c, normal});
  }
};

using Builder = std::function<void(Scene&)>;

void Terrain(Scene& s) { s.Generate({-2, -2, -2}, {1, 1, 1}); }

// A brick house with glass windows, a doorway and a plank roof on the corner
// of four chunks, torches inside, on its wall and just across borders.
void Houses(Scene& s) {
  s.Generate({-2, -1, -2}, {1, 1, 1});
  for (int y = 5; y <= 10; ++y)
    for (int z = -5; z <= 5; ++z)
      for (int x = -6; x <= 6; ++x) {
        const bool wall = x == -6 || x == 6 || z == -5 || z == 5;
        if (!wall) continue;
        const bool door = z == -5 && (x == 0 || x == -1) && y <= 7;
        const bool window = (x == -6 || x == 6) && (z == 2 || z == -2) && (y == 7 || y == 8);
        s.Put({x, y, z}, door ? nullptr : (window ? "Glass" : "Brick"));
      }
  for (int z = -6; z <= 6; ++z)
    for (int x = -7; x <= 7; ++x) s.Put({x, 11, z}, "Planks");
  // A second, roofless house whose wall runs along a chunk face.
  for (int y = 5; y <= 9; ++y)
    for (int z = 18; z <= 24; ++z) {
      s.Put({15, y, z}, "Plaster");
      s.Put({22, y, z}, y == 7 ? "Leaves" : "Plaster");
    }
  s.Torch({0, 6, 0});
  s.Torch({-1, 9, 3}, {0, 0, -1});
  s.Torch({15, 5, 15});  // a chunk corner
  s.Torch({16, 7, 20}, {1, 0, 0});
  s.Torch({-17, 5, 8});  // just across a border, outside the house
}

// Tunnels of emptied cells under hills, crossing chunk borders on every axis,
// a shaft from the surface, a flooded hollow and torches underground.
void Caves(Scene& s) {
  s.Generate({-2, -3, -2}, {1, 1, 1});
  for (int x = -28; x <= 20; ++x)
    for (int dy = 0; dy < 3; ++dy)
      for (int dz = 0; dz < 2; ++dz) s.Put({x, -18 + dy, 3 + dz}, nullptr);
  for (int z = -25; z <= 14; ++z)
    for (int dy = 0; dy < 2; ++dy) s.Put({-9, -17 + dy, z}, nullptr);
  for (int y = -18; y <= 20; ++y)
    for (int d = 0; d < 4; ++d) s.Put({-1 + d % 2, y, -1 + d / 2}, nullptr);
  for (int y = -40; y <= -17; ++y) s.Put({12, y, 4}, nullptr);
  for (int x = 4; x <= 9; ++x)
    for (int z = -12; z <= -6; ++z)
      for (int y = -14; y <= -12; ++y) s.Put({x, y, z}, y == -14 ? "Water" : nullptr);
  s.Torch({-20, -18, 3});
  s.Torch({-9, -17, -16}, {0, 0, 1});
  s.Torch({12, -33, 4});
  s.Torch({16, -16, 4}, {-1, 0, 0});
}

// Chunks filled at random with every content marker, opacity and type, and
// torches scattered among them, a chunk of water; the rest of the area is
// terrain.
void RandomFill(Scene& s, unsigned seed) {
  s.Generate({-2, -2, -2}, {1, 1, 1});
  std::mt19937 random(seed);
  const std::uint16_t types = static_cast<std::uint16_t>(Types().Count());
  for (glm::ivec3 coord : {glm::ivec3(0, 0, 0), glm::ivec3(-1, 0, 0), glm::ivec3(0, -1, -1), glm::ivec3(-1, 1, 0)}) {
    Chunk& c = *s.map.GetChunk(coord);
    const unsigned density = random() % 60 + 10;  // percent of cells filled
    for (int i = 0; i < kChunkVoxels; ++i) {
      if (random() % 100 >= density) {
        c.SetVoxel(i, Unfilled(random() % 8 == 0 ? VoxelContent::Hole : VoxelContent::Empty));
        continue;
      }
      const unsigned pick = random() % 4;
      const std::uint8_t opacity = static_cast<std::uint8_t>(pick == 0 ? 15 : (pick == 1 ? 0 : random() % 16));
      c.SetVoxel(i, Filled(static_cast<std::uint16_t>(1 + random() % (types - 1)), opacity));
    }
    for (int t = 0; t < 3; ++t)
      s.Torch(c.origin() + glm::ivec3(static_cast<int>(random() % 16), static_cast<int>(random() % 16),
                                      static_cast<int>(random() % 16)));
  }
  // A chunk all water under the open sky: nothing in it stops light, yet
  // every cell takes some.
  const std::uint16_t water = Types().FindIndex("Water");
  s.map.GetChunk({0, 1, -1})->Fill(Filled(water, Types().Get(water)->opacity));
}

std::vector<ChunkCoord> TopDown(const VoxelMap& map) {
  std::vector<ChunkCoord> order;
  for (const Chunk* c : map.All()) order.push_back(c->coord());
  std::stable_sort(order.begin(), order.end(), [](ChunkCoord a, ChunkCoord b) { return a.y > b.y; });
  return order;
}

std::vector<ChunkCoord> Shuffled(const VoxelMap& map) {
  std::vector<ChunkCoord> order = TopDown(map);
  std::shuffle(order.begin(), order.end(), std::mt19937(5));
  return order;
}

struct Case {
  const char* name;
  TerrainSettings terrain;
  Builder build;
  bool torches = true;
};

TEST(Lighting, ByteArraysGiveThePlainLightInEveryCell) {
  const TerrainSettings hills{.seed = 1};
  const TerrainSettings flat{.seed = 3, .baseHeight = 4, .flat = true};
  const Case cases[] = {
      {"hills, shore and trees", hills, Terrain, false},
      {"other hills", {.seed = 9, .hillHeight = 14}, Terrain, false},
      {"houses on a chunk corner", flat, Houses},
      {"houses on hills", hills, Houses},
      {"caves", {.seed = 7}, Caves},
      {"random fills", hills, [](Scene& s) { RandomFill(s, 11); }},
      {"other random fills", flat, [](Scene& s) { RandomFill(s, 12); }},
  };
  for (const Case& c : cases)
    for (auto order_of : {TopDown, Shuffled}) {
      SCOPED_TRACE(std::string(c.name) + (order_of == TopDown ? ", top down" : ", shuffled"));
      Scene plain(c.terrain), fast(c.terrain);
      c.build(plain);
      c.build(fast);
      int partial = 0, torchLit = 0, mismatches = 0;
      for (ChunkCoord coord : order_of(plain.map)) {
        Chunk& p = *plain.map.GetChunk(coord);
        Chunk& f = *fast.map.GetChunk(coord);
        LightChunkPlain(plain.map, plain.terrain, p);
        p.Set(ChunkFlags::Lit);
        LightChunk(fast.map, fast.terrain, f);
        f.Set(ChunkFlags::Lit);
        for (int i = 0; i < kChunkVoxels; ++i) {
          const Voxel &a = p.voxel(i), &b = f.voxel(i);
          partial += a.light > 0 && a.light < 15;
          torchLit += a.torchLight > 0;
          if (a.light == b.light && a.torchLight == b.torchLight) continue;
          if (++mismatches <= 5)
            ADD_FAILURE() << "chunk (" << coord.x << ", " << coord.y << ", " << coord.z << ") cell " << i
                          << ": plain light " << int(a.light) << "/" << int(a.torchLight) << ", byte arrays "
                          << int(b.light) << "/" << int(b.torchLight);
        }
      }
      EXPECT_EQ(mismatches, 0);
      // The scene must have spread light for the comparison to say anything.
      EXPECT_GT(partial, 100);
      if (c.torches) {
        EXPECT_GT(torchLit, 100);
      }
    }
}

}  // namespace
}  // namespace voxel
