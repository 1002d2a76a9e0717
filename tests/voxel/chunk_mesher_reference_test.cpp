// The bitmask greedy mesher against the two cell-by-cell meshers it replaces:
// the same vertices in the same order as the cell-by-cell greedy mesher, and
// the same faces as the naive mesher once its rectangles are cut into cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "voxel/chunk_mesher.h"
#include "voxel/greedy_by_cell_mesher.h"
#include "voxel/model_loader.h"
#include "voxel/model_math.h"
#include "voxel/naive_mesher.h"
#include "voxel/terrain_generator.h"
#include "voxel/voxel_map.h"

namespace voxel {
namespace {

constexpr SubMesh ChunkMesh::*kParts[] = {&ChunkMesh::opaque, &ChunkMesh::transparent, &ChunkMesh::water,
                                          &ChunkMesh::cutout};
constexpr const char* kPartNames[] = {"opaque", "transparent", "water", "cutout"};

// Empty when equal, else where the first difference is.
std::string Difference(const ChunkMesh& got, const ChunkMesh& want) {
  for (int p = 0; p < 4; ++p) {
    const std::vector<MeshVertex> x = Vertices(got.*kParts[p]), y = Vertices(want.*kParts[p]);
    const std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i)
      if (std::memcmp(&x[i], &y[i], sizeof(MeshVertex)) != 0)
        return std::string(kPartNames[p]) + ": vertex " + std::to_string(i) + " differs (at " + std::to_string(y[i].x) +
               "," + std::to_string(y[i].y) + "," + std::to_string(y[i].z) + ")";
    if (x.size() != y.size())
      return std::string(kPartNames[p]) + ": " + std::to_string(x.size()) + " vertices, want " +
             std::to_string(y.size());
  }
  return {};
}

// One cell's face: where, which way, its colour, light, tile, torch light and
// look bits, and its shade at each corner.
using UnitFace =
    std::tuple<std::array<int, 3>, std::array<int, 3>, std::uint32_t, int, int, int, int, std::array<int, 4>>;

// Every quad cut into the unit faces it covers, sorted. A quad wider than
// one cell must be evenly shaded, or cutting it would change the picture.
std::vector<UnitFace> UnitFaces(const SubMesh& sub, std::string& problem) {
  std::vector<UnitFace> out;
  const std::vector<MeshVertex> vertices = Vertices(sub);
  for (std::size_t q = 0; q + 4 <= vertices.size(); q += 4) {
    const MeshVertex* v = &vertices[q];
    const std::array<int, 3> n = {v[0].nx, v[0].ny, v[0].nz};
    const int a = n[0] ? 0 : n[1] ? 1 : 2, u = (a + 1) % 3, w = (a + 2) % 3;
    auto pos = [&](int k, int axis) { return axis == 0 ? v[k].x : axis == 1 ? v[k].y : v[k].z; };
    float lo[3] = {pos(0, 0), pos(0, 1), pos(0, 2)}, hi[3] = {lo[0], lo[1], lo[2]};
    for (int k = 1; k < 4; ++k)
      for (int ax = 0; ax < 3; ++ax) lo[ax] = std::min(lo[ax], pos(k, ax)), hi[ax] = std::max(hi[ax], pos(k, ax));
    std::array<int, 4> ao{};
    for (int k = 0; k < 4; ++k) {
      const bool du = pos(k, u) > lo[u], dv = pos(k, w) > lo[w];
      ao[static_cast<std::size_t>(du ? (dv ? 2 : 1) : (dv ? 3 : 0))] = v[k].ao;
    }
    const int cu = static_cast<int>(hi[u] - lo[u]), cv = static_cast<int>(hi[w] - lo[w]);
    if (cu * cv > 1 && !(ao[0] == ao[1] && ao[1] == ao[2] && ao[2] == ao[3]))
      problem = "a merged quad with uneven corner shading";
    for (int i = 0; i < cu; ++i)
      for (int j = 0; j < cv; ++j) {
        std::array<int, 3> c2{};
        c2[static_cast<std::size_t>(a)] = static_cast<int>(2 * lo[a]) - n[static_cast<std::size_t>(a)];
        c2[static_cast<std::size_t>(u)] = static_cast<int>(2 * lo[u]) + 2 * i + 1;
        c2[static_cast<std::size_t>(w)] = static_cast<int>(2 * lo[w]) + 2 * j + 1;
        out.emplace_back(c2, n, v[0].color.Packed(), v[0].light, v[0].tile, v[0].torchLight, v[0].look, ao);
      }
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The quads of a submesh as byte strings, sorted: the same quads in any order.
std::vector<std::string> SortedQuads(const SubMesh& sub) {
  std::vector<std::string> out;
  const std::vector<MeshVertex> vertices = Vertices(sub);
  for (std::size_t q = 0; q + 4 <= vertices.size(); q += 4)
    out.emplace_back(reinterpret_cast<const char*>(&vertices[q]), 4 * sizeof(MeshVertex));
  std::sort(out.begin(), out.end());
  return out;
}

struct World {
  VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  VoxelMap map;

  template <class Change>
  void EditAt(Cell c, Change edit) {
    Chunk* chunk;
    int index;
    map.GetVoxelIndex(c, chunk, index, true);
    chunk->EditVoxel(index, edit);
  }
  void Put(Cell c, const char* type, Color32 tint = kWhite) {
    EditAt(c, [&](Voxel& v) {
      v.typeIndex = types.FindIndex(type);
      v.hasContent = static_cast<std::uint8_t>(VoxelContent::Solid);
      v.color = tint;
    });
  }
  // A type like `like` in everything but its tile set, which is `tilesOf`'s.
  void AddLookalike(const char* name, const char* like, const char* tilesOf) {
    auto d = std::make_shared<VoxelDefinition>(*types.Find(like));
    d->name = name;
    d->tiles = types.Find(tilesOf)->tiles;
    types.Add(d);
  }
  void LightAll(int sky, int ground) {
    map.ForEach([&](Chunk& c) {
      for (int i = 0; i < kChunkVoxels; ++i)
        c.EditVoxel(i, [&](Voxel& v) { v.light = static_cast<std::uint8_t>(v.IsEmpty() ? sky : ground); });
    });
  }
};

// Cells of every kind the mesher tells apart: types of each render kind, a
// top colour unlike the sides, tints, a type the registry does not know, a
// solid cell without a type, holes, uneven sun and torch light.
void RandomFill(World& w, glm::ivec3 lo, glm::ivec3 hi, double density, unsigned seed, bool unevenLight) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> unit(0, 1);
  const char* names[] = {"Stone", "Grass", "Glass", "Leaves", "Water", "TallGrass", "CobbleSlab", "Stone"};
  const Color32 tints[] = {kWhite, kWhite, kWhite, Color32(200, 40, 40), Color32(10, 250, 90, 128)};
  for (int y = lo.y; y <= hi.y; ++y)
    for (int z = lo.z; z <= hi.z; ++z)
      for (int x = lo.x; x <= hi.x; ++x) {
        w.EditAt({x, y, z}, [&](Voxel& v) {
          v = Voxel{};
          v.light = static_cast<std::uint8_t>(unevenLight ? rng() % 16 : 15);
          if (unevenLight && unit(rng) < 0.2) v.torchLight = static_cast<std::uint8_t>(rng() % 16);
          if (unit(rng) >= density) return;
          const double r = unit(rng);
          if (r < 0.02) {
            v.typeIndex = 999;  // unknown: meshed as a plain cube
            v.hasContent = 1;
          } else if (r < 0.04) {
            v.hasContent = 1;  // solid without a type
          } else if (r < 0.06) {
            v.typeIndex = w.types.FindIndex("Stone");
            v.hasContent = static_cast<std::uint8_t>(VoxelContent::Hole);
          } else {
            v.typeIndex = w.types.FindIndex(names[rng() % std::size(names)]);
            v.hasContent = 1;
            v.color = tints[rng() % std::size(tints)];
          }
        });
      }
}

struct Scene {
  const char* name;
  std::function<void(World&)> build;
  std::vector<ChunkCoord> chunks;  // the chunks to mesh
};

// The middle chunk of a 3 x 3 x 3 box, chunks on its faces, edges and
// corners (the box's own border: neighbours missing on the outer sides).
const std::vector<ChunkCoord> kBoxChunks = {{1, 1, 1}, {0, 0, 0}, {2, 2, 2}, {1, 1, 0},
                                            {2, 1, 1}, {1, 0, 1}, {0, 1, 0}, {2, 0, 2}};

std::vector<Scene> Scenes() {
  return {
      {"terrain",
       [](World& w) {
         TerrainGenerator gen({.seed = 1}, w.types);
         for (int y = -1; y <= 1; ++y)
           for (int z = -2; z <= 2; ++z)
             for (int x = -2; x <= 2; ++x) gen.Generate(*w.map.GetOrCreateChunk({x, y, z}));
         w.LightAll(15, 0);
       },
       {{0, 0, 0}, {1, 0, 0}, {-1, 0, 1}, {0, -1, 0}, {2, 0, 2}}},
      {"house across chunk borders",
       [](World& w) {
         auto houses = LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt", w.types);
         const ModelDefinition& m = *houses.back();
         for (const ModelCell& cell : m.cells) {
           const glm::vec3 at = ModelCellWorldPosition(m, m.CellPosition(cell.cellIndex), 0, {10, 2, 10});
           Chunk* chunk;
           int index;
           w.map.GetVoxelIndex(at, chunk, index, true);
           chunk->EditVoxel(index, [&](Voxel& v) {
             v.typeIndex = w.types.FindIndex(cell.voxelDefinition ? cell.voxelDefinition->name : "Dirt");
             v.hasContent = 1;
             v.color = cell.finalColor;
           });
         }
         for (int z = 0; z < 32; ++z)
           for (int x = 0; x < 32; ++x) w.Put({x, 1, z}, "Grass");
         w.LightAll(15, 0);
         w.map.GetOrCreateChunk({0, 0, 0})->torches().push_back({{12, 2, 11}, {0, 1, 0}});
         w.map.GetOrCreateChunk({0, 0, 0})->torches().push_back({{13, 3, 11}, {1, 0, 0}});
       },
       {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {1, 0, 1}}},
      {"checkerboard",
       [](World& w) {
         for (int y = 0; y < 48; ++y)
           for (int z = 0; z < 48; ++z)
             for (int x = 0; x < 48; ++x)
               if ((x + y + z) % 2 == 0) w.Put({x, y, z}, (x / 3 + z) % 5 ? "Stone" : "Glass");
         w.LightAll(15, 0);
       },
       {{1, 1, 1}, {0, 0, 0}}},
      {"sparse random cells, even light",
       [](World& w) {
         RandomFill(w, {0, 0, 0}, {47, 47, 47}, 0.15, 11, false);
       },
       kBoxChunks},
      {"dense random cells, uneven light",
       [](World& w) {
         RandomFill(w, {0, 0, 0}, {47, 47, 47}, 0.7, 12, true);
       },
       kBoxChunks},
      {"a full chunk among random neighbours, some missing",
       [](World& w) {
         RandomFill(w, {0, 0, 0}, {47, 47, 47}, 0.5, 13, false);
         for (int y = 16; y < 32; ++y)
           for (int z = 16; z < 32; ++z)
             for (int x = 16; x < 32; ++x) w.Put({x, y, z}, y == 31 ? "Grass" : "Stone");
         w.map.Remove({2, 1, 1});
         w.map.Remove({1, 0, 0});
         w.map.Remove({0, 2, 2});
       },
       {{1, 1, 1}, {1, 2, 1}, {0, 1, 1}}},
      {"torch light under the full sun, and stone beside cobbles of stone's colour",
       [](World& w) {
         w.AddLookalike("StoneCobbles", "Stone", "Cobblestone");
         for (int y = 0; y < 32; ++y)
           for (int z = 0; z < 48; ++z)
             for (int x = 0; x < 48; ++x)
               if (y < 12 + (x / 5 + z / 7) % 6) w.Put({x, y, z}, (x / 3 + z / 4 + y) % 3 ? "Stone" : "StoneCobbles");
         w.LightAll(15, 0);
         // Torch light in patches: where it does not pass the sun it
         // changes only the torch light a face carries.
         for (int y = 0; y < 32; ++y)
           for (int z = 0; z < 48; ++z)
             for (int x = 0; x < 48; ++x)
               if ((x / 4 + z / 3) % 4 == 0)
                 w.EditAt({x, y, z}, [&](Voxel& v) {
                   if (v.IsEmpty()) v.torchLight = static_cast<std::uint8_t>(std::max(0, 14 - std::abs(x - 20) / 2));
                 });
         for (int x = 2; x < 48; x += 9) w.Put({x, 20, 17}, "TallGrass");
         w.map.GetOrCreateChunk({1, 1, 1})->torches().push_back({{20, 18, 20}, {0, 1, 0}});
       },
       {{0, 0, 0}, {1, 0, 1}, {2, 1, 2}, {1, 1, 1}}},
      {"a torch alone in open sky, beside a chunk whose blocks were all taken away",
       [](World& w) {
         // The emptied chunk keeps its cells and palette, with no block left.
         w.Put({3, 3, 3}, "Stone");
         w.Put({4, 3, 3}, "Glass");
         w.EditAt({3, 3, 3}, [](Voxel& v) { v = Voxel{}; });
         w.EditAt({4, 3, 3}, [](Voxel& v) { v = Voxel{}; });
         w.map.GetOrCreateChunk({1, 0, 0})->torches().push_back({{20, 2, 3}, {0, 1, 0}});
         w.LightAll(15, 0);
       },
       {{0, 0, 0}, {1, 0, 0}}},
      {"palettes of 16 looks and about: tinted stone and glass in mixed rows",
       [](World& w) {
         // Chunk c holds 15 + c solid looks besides air, each at many x: small
         // palettes pack their rows from a table of up to 16 looks.
         for (int c = 0; c < 3; ++c) {
           const int looks = 15 + c;
           for (int z = 0; z < 16; ++z)
             for (int x = 0; x < 16; ++x) {
               const int k = (x + 3 * z) % looks;
               if ((x + z) % 5 == 4) continue;
               w.Put({16 * c + x, 4 + z % 3, z}, k % 4 ? "Stone" : "Glass",
                     Color32(static_cast<std::uint8_t>(40 + 10 * k), 120, 200));
             }
         }
         w.LightAll(15, 0);
       },
       {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}},
      {"water and glass at chunk faces",
       [](World& w) {
         for (int z = 0; z < 32; ++z)
           for (int x = 0; x < 32; ++x) {
             w.Put({x, 15, z}, "Water");
             w.Put({x, 16, z}, x % 7 ? "Water" : "Glass");
             w.Put({15, 17 + x % 3, z}, "Glass");
             w.Put({16, 17 + x % 3, z}, "Leaves");
           }
         w.LightAll(12, 3);
       },
       {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0, 1, 1}}},
  };
}

TEST(BitmaskMesher, MatchesTheCellByCellMeshersOnEveryScene) {
  for (const Scene& scene : Scenes()) {
    SCOPED_TRACE(scene.name);
    World w;
    scene.build(w);
    std::size_t greedyQuads = 0, naiveQuads = 0;
    for (ChunkCoord c : scene.chunks) {
      SCOPED_TRACE(testing::Message() << "chunk " << c.x << "," << c.y << "," << c.z);
      const Chunk* chunk = w.map.GetChunk(c);
      ASSERT_NE(chunk, nullptr);
      const MeshVolume vol = BuildChunkVolume(w.map, w.types, *chunk);
      const ChunkMesh bitmask = MeshGreedy(w.map, w.types, *chunk);
      EXPECT_EQ(Difference(bitmask, MeshGreedyByCell(vol)), "");
      EXPECT_EQ(Difference(MeshGreedy(vol), MeshGreedyByCell(vol)), "");
      const ChunkMesh naive = MeshNaive(vol);
      const ChunkMesh faces = MeshFacesBitmask(w.map, w.types, *chunk);
      for (int p = 0; p < 4; ++p) {
        SCOPED_TRACE(kPartNames[p]);
        std::string problem;
        EXPECT_EQ(UnitFaces(bitmask.*kParts[p], problem), UnitFaces(naive.*kParts[p], problem));
        EXPECT_EQ(problem, "");
        EXPECT_EQ(SortedQuads(faces.*kParts[p]), SortedQuads(naive.*kParts[p]));
      }
      greedyQuads += bitmask.quadCount();
      naiveQuads += naive.quadCount();
    }
    // Every scene shows faces; the comparison above is not between empty meshes.
    EXPECT_GT(naiveQuads, 0u);
    EXPECT_LE(greedyQuads, naiveQuads);
  }
}

// A chunk's rim comes from what its neighbours keep of their faces: each
// change there must show in its mesh as the cell-by-cell mesher shows it. A
// chunk of stone among stone shows nothing, and is known to without a gather.
TEST(BitmaskMesher, TheRimFollowsEveryChangeOfTheNeighboursFaces) {
  World world;
  Voxel stone;
  stone.typeIndex = world.types.FindIndex("Stone");
  stone.hasContent = 1;
  for (int y = 0; y < 3; ++y)
    for (int z = 0; z < 3; ++z)
      for (int x = 0; x < 3; ++x) world.map.GetOrCreateChunk({x, y, z})->Fill(stone);
  world.LightAll(15, 0);
  const std::uint16_t later = static_cast<std::uint16_t>(world.types.Count());  // unknown until registered
  struct Step {
    const char* name;
    std::function<void(World&)> change;
    bool middleShows;  // faces of the middle chunk (1, 1, 1)
  };
  const Step steps[] = {
      {"stone all round", [](World&) {}, false},
      {"a hole in the face of the chunk to the east",
       [](World& w) {
         w.EditAt({32, 20, 21}, [](Voxel& v) {
           v = Voxel{};
           v.light = 15;
         });
       },
       true},
      {"the stone back",
       [](World& w) {
         w.Put({32, 20, 21}, "Stone");
       },
       false},
      {"glass in the face of the chunk below",
       [](World& w) {
         w.Put({18, 15, 30}, "Glass");
       },
       true},
      {"stone again, and water on an edge and a corner beyond",
       [](World& w) {
         w.Put({18, 15, 30}, "Stone");
         w.Put({32, 32, 20}, "Water");
         w.Put({15, 15, 15}, "Water");
       },
       false},
      {"a cell inside the chunk to the west emptied",
       [](World& w) {
         w.EditAt({5, 20, 20}, [](Voxel& v) { v = Voxel{}; });
       },
       false},
      {"a face of the chunk above of a type the registry does not know yet (a cube)",
       [later](World& w) {
         for (int z = 16; z < 32; ++z)
           for (int x = 16; x < 32; ++x) w.EditAt({x, 32, z}, [&](Voxel& v) { v.typeIndex = later; });
       },
       false},
      {"that type registered as glass",
       [later](World& w) {
         w.AddLookalike("Glass2", "Glass", "Glass");
         ASSERT_EQ(w.types.FindIndex("Glass2"), later);
       },
       true},
      {"the chunk to the north taken away",
       [](World& w) {
         w.map.Remove({1, 1, 2});
       },
       true},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.change(world);
    for (ChunkCoord c : {ChunkCoord{1, 1, 1}, ChunkCoord{2, 1, 1}, ChunkCoord{1, 2, 1}, ChunkCoord{1, 0, 1}}) {
      SCOPED_TRACE(testing::Message() << "chunk " << c.x << "," << c.y << "," << c.z);
      const Chunk& chunk = *world.map.GetChunk(c);
      const ChunkMesh mesh = MeshGreedy(world.map, world.types, chunk);
      EXPECT_EQ(Difference(mesh, MeshGreedyByCell(BuildChunkVolume(world.map, world.types, chunk))), "");
      if (c == ChunkCoord{1, 1, 1}) {
        EXPECT_EQ(!mesh.empty(), step.middleShows);
      }
    }
  }
}

// The preview and the loose cubes mesh a volume of their own size, up to the
// widest the masks hold; wider volumes go cell by cell.
TEST(BitmaskMesher, VolumesOfAnySizeMatchTheCellByCellMesher) {
  const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  const char* names[] = {"Stone", "Grass", "Glass", "Leaves", "Water", "TallGrass", "Brick", "Planks"};
  const glm::ivec3 sizes[] = {{1, 1, 1}, {7, 5, 9}, {62, 3, 2}, {2, 62, 3}, {3, 2, 62}, {63, 2, 2}, {16, 16, 16}};
  unsigned seed = 1;
  for (const glm::ivec3 size : sizes) {
    for (const double density : {1.0, 0.6}) {
      SCOPED_TRACE(testing::Message() << size.x << "x" << size.y << "x" << size.z << " density " << density);
      std::mt19937 rng(seed++);
      MeshVolume vol(size.x, size.y, size.z);
      // The border too: its cells hide faces and shade corners.
      for (int y = -1; y <= size.y; ++y)
        for (int z = -1; z <= size.z; ++z)
          for (int x = -1; x <= size.x; ++x) {
            Voxel v;
            v.light = static_cast<std::uint8_t>(rng() % 4 ? 15 : rng() % 16);
            if (rng() % 6 == 0) v.torchLight = static_cast<std::uint8_t>(rng() % 16);
            if (rng() % 1000 < density * 1000) {
              v.hasContent = 1;
              v.typeIndex = types.FindIndex(names[rng() % std::size(names)]);
              if (rng() % 5 == 0) v.color = Color32(90, 200, 30);
            }
            vol.at(x, y, z) = MakeMeshCell(v, types.Get(v.typeIndex));
          }
      vol.torches.push_back({{0, 0, 0}, {0, 1, 0}});
      const ChunkMesh want = MeshGreedyByCell(vol);
      EXPECT_GT(want.quadCount(), 0u);
      EXPECT_EQ(Difference(MeshGreedy(vol), want), "");
    }
  }
}

// A shade that differs in only one corner, a light or a colour one step
// apart, another tile of the same colour, torch light that leaves the light
// as it is: each must split a flat floor exactly where the cell-by-cell
// mesher splits it. Plants and torches on it carry their tiles and light.
TEST(BitmaskMesher, EveryPartOfTheLookSplitsAMerge) {
  struct Case {
    const char* name;
    std::function<void(World&)> change;
  };
  const Case cases[] = {
      {"nothing", [](World&) {}},
      {"a block on the floor (corner shades)",
       [](World& w) {
         w.Put({5, 1, 7}, "Stone");
       }},
      {"a block diagonal to one cell only",
       [](World& w) {
         w.Put({15, 1, 15}, "Stone");
       }},
      {"one cell lit one step less",
       [](World& w) {
         w.EditAt({9, 1, 3}, [](Voxel& v) { v.light = 14; });
       }},
      {"one cell tinted",
       [](World& w) {
         w.EditAt({2, 0, 12}, [](Voxel& v) { v.color = Color32(254, 255, 255); });
       }},
      {"one cell of another type",
       [](World& w) {
         w.Put({0, 0, 0}, "Dirt");
       }},
      {"one water cell",
       [](World& w) {
         w.Put({8, 0, 8}, "Water");
       }},
      {"one cell of stone's colour with cobbles' tiles",
       [](World& w) {
         w.AddLookalike("StoneCobbles", "Stone", "Cobblestone");
         w.Put({6, 0, 9}, "StoneCobbles");
       }},
      {"one grass cell: its top tile differs from its sides'",
       [](World& w) {
         w.AddLookalike("StoneGrass", "Stone", "Grass");
         w.Put({11, 0, 4}, "StoneGrass");
       }},
      {"torch light under the full sun over one cell",
       [](World& w) {
         w.EditAt({3, 1, 10}, [](Voxel& v) { v.torchLight = 15; });
       }},
      {"dim torch light over one cell",
       [](World& w) {
         w.EditAt({12, 1, 2}, [](Voxel& v) { v.torchLight = 4; });
       }},
      {"torch light over one cell at the chunk's edge",
       [](World& w) {
         w.EditAt({15, 1, 0}, [](Voxel& v) { v.torchLight = 7; });
       }},
      {"a tuft in torch light and a torch",
       [](World& w) {
         w.Put({4, 1, 4}, "TallGrass");
         w.EditAt({4, 1, 4}, [](Voxel& v) { v.torchLight = 9; });
         w.map.GetChunk({0, 0, 0})->torches().push_back({{13, 1, 13}, {0, 1, 0}});
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    for (int z = 0; z < 16; ++z)
      for (int x = 0; x < 16; ++x) w.Put({x, 0, z}, "Stone");
    w.LightAll(15, 0);
    c.change(w);
    const Chunk& chunk = *w.map.GetChunk({0, 0, 0});
    const ChunkMesh mesh = MeshGreedy(w.map, w.types, chunk);
    EXPECT_EQ(Difference(mesh, MeshGreedyByCell(BuildChunkVolume(w.map, w.types, chunk))), "");
  }
}

}  // namespace
}  // namespace voxel
