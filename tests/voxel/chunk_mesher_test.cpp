/*
 * Checks the two meshers against each other: MeshNaive emits a quad per visible face, MeshGreedy
 * merges faces into larger rectangles, and both must cover the same surface. Most tests write
 * blocks into the fixture's map, build a MeshVolume for one chunk, mesh it, then examine quad
 * counts, summed area or per-vertex data. Volume() has to be called again after a change to the
 * map, as the tests do. Vertices come four to a quad, so the loops step by four and read corners
 * by offset.
 */
#include "voxel/chunk_mesher.h"
#include "voxel/naive_mesher.h"

#include <gtest/gtest.h>

#include "support/heap_bytes.h"
#include "voxel/block_tiles.h"
#include "voxel/model_loader.h"
#include "voxel/voxel_map.h"

namespace voxel {
namespace {

struct Mesher : ::testing::Test {
  VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  VoxelMap map;

  // Takes a world cell, which may lie outside chunk (0, 0, 0). The chunk is used straight after
  // the lookup, so the lookup must supply one even where no block was placed before. The type must
  // be a name the definitions know, because its definition is dereferenced unchecked.
  void Put(Cell c, const char* type, Color32 color = kWhite) {
    Chunk* chunk;
    int index;
    map.GetVoxelIndex(c, chunk, index, true);
    // Starting from the stored voxel keeps the fields not set here as they were.
    Voxel v = chunk->voxel(index);
    v.typeIndex = types.FindIndex(type);
    v.hasContent = 1;
    v.opaque = types.Get(v.typeIndex)->opacity;
    v.color = color;
    v.light = 15;
    chunk->SetVoxel(index, v);
  }
  MeshVolume Volume(ChunkCoord c = {0, 0, 0}) { return BuildChunkVolume(map, types, *map.GetOrCreateChunk(c)); }
  // Sums the cross product of the two edges leaving corner 0, towards corners 1 and 3, which is
  // exact for rectangles. Merging changes the number of quads but not this sum: four unit faces
  // give 4, and so does one 4 by 1 quad.
  static double Area(const SubMesh& m) {
    double a = 0;
    const std::vector<MeshVertex> v = Vertices(m);
    for (std::size_t q = 0; q < v.size(); q += 4) {
      glm::vec3 p0(v[q].x, v[q].y, v[q].z);
      glm::vec3 p1(v[q + 1].x, v[q + 1].y, v[q + 1].z);
      glm::vec3 p3(v[q + 3].x, v[q + 3].y, v[q + 3].z);
      a += glm::length(glm::cross(p1 - p0, p3 - p0));
    }
    return a;
  }
};

TEST_F(Mesher, LoneCubeHasSixOutwardFacesOnItsCellBounds) {
  Put({3, 4, 5}, "Stone");
  for (auto mesh : {MeshGreedy(Volume()), MeshNaive(Volume())}) {
    // Fatal on a mismatch, since the loop below reads a fixed 24 vertices, six quads of four.
    ASSERT_EQ(mesh.opaque.quadCount(), 6u);
    const std::vector<MeshVertex> v = Vertices(mesh.opaque);
    for (std::size_t q = 0; q < 24; q += 4) {
      glm::vec3 p0(v[q].x, v[q].y, v[q].z), p1(v[q + 1].x, v[q + 1].y, v[q + 1].z),
          p2(v[q + 2].x, v[q + 2].y, v[q + 2].z);
      glm::vec3 n(v[q].nx, v[q].ny, v[q].nz);
      // Counter-clockwise seen from outside: the winding normal is the face normal.
      EXPECT_GT(glm::dot(glm::cross(p1 - p0, p2 - p0), n), 0);
      for (int k = 0; k < 4; ++k) {
        // Cells are centred on whole coordinates: the cube at x = 3 runs from 2.5 to 3.5, so each
        // corner is half a unit from 3.
        EXPECT_NEAR(std::abs(v[q + k].x - 3), 0.5f, 1e-6);
        EXPECT_NEAR(std::abs(v[q + k].y - 4), 0.5f, 1e-6);
        EXPECT_NEAR(std::abs(v[q + k].z - 5), 0.5f, 1e-6);
        EXPECT_EQ(v[q + k].ao, 3);
      }
    }
  }
}

TEST_F(Mesher, HiddenFacesAreSkippedAndGreedyMergesARow) {
  for (int x = 0; x < 4; ++x) Put({x, 0, 0}, "Stone");
  // Each block shows its four long sides, 16 in all, plus one face at either end of the row. The
  // six faces where blocks touch are dropped from the full 24.
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 4u * 4 + 2);
  const ChunkMesh greedy = MeshGreedy(Volume());
  EXPECT_EQ(greedy.opaque.quadCount(), 6u);
  EXPECT_DOUBLE_EQ(Area(greedy.opaque), Area(MeshNaive(Volume()).opaque));
}

TEST_F(Mesher, FlatLayerBecomesOneTopQuadButColoursDoNotMerge) {
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x) Put({x, 0, z}, "Stone");
  EXPECT_EQ(MeshGreedy(Volume()).opaque.quadCount(), 6u);
  // Recolours a block inside the layer. Its top and bottom can no longer join their surroundings,
  // so the large quads must break up, while the covered area stays at 576. The count is only
  // bounded from below because it depends on how the remainder is cut into rectangles.
  Put({5, 0, 5}, "Stone", Color32(255, 0, 0));
  const ChunkMesh m = MeshGreedy(Volume());
  EXPECT_GT(m.opaque.quadCount(), 6u);
  EXPECT_DOUBLE_EQ(Area(m.opaque), Area(MeshNaive(Volume()).opaque));
}

TEST_F(Mesher, CheckerboardCannotMerge) {
  for (int y = 0; y < 16; ++y)
    for (int z = 0; z < 16; ++z)
      for (int x = 0; x < 16; ++x)
        if ((x + y + z) % 2 == 0) Put({x, y, z}, "Stone");
  // A step to a face neighbour flips the parity of x + y + z, so each block is surrounded by empty
  // cells. Faces in one plane meet only at corners, leaving nothing to merge, and half of the 4096
  // cells show six faces each.
  EXPECT_EQ(MeshGreedy(Volume()).opaque.quadCount(), MeshNaive(Volume()).opaque.quadCount());
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 2048u * 6);
}

TEST_F(Mesher, NeighbourChunkHidesBorderFaces) {
  Put({15, 0, 0}, "Stone");
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 6u);
  Put({16, 0, 0}, "Stone");  // in chunk (1, 0, 0)
  // Only chunk (0, 0, 0) is meshed, so the block at 16 adds no faces of its own but still hides
  // the +x face of the block at 15.
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 5u);
  Put({-1, 0, 0}, "Stone");  // in chunk (-1, 0, 0): a different cell, faces stay
  EXPECT_EQ(MeshNaive(Volume({-1, 0, 0})).opaque.quadCount(), 6u);
}

TEST_F(Mesher, CornerShadingDarkensTheInsideCorner) {
  Put({5, 0, 5}, "Stone");
  Put({6, 1, 5}, "Stone");  // a wall beside the top face of the first block
  const ChunkMesh m = MeshNaive(Volume());
  bool sawShade = false;
  const std::vector<MeshVertex> vertices = Vertices(m.opaque);
  for (std::size_t q = 0; q < vertices.size(); q += 4) {
    const auto& v = vertices[q];
    // Selects the top of the first block, at height 0.5. The wall's own top is at 1.5, and its
    // bottom, also at 0.5, faces down.
    if (v.ny == 1 && std::abs(v.y - 0.5f) < 1e-6 && v.x < 6) {
      for (int k = 0; k < 4; ++k) {
        const auto& c = vertices[q + k];
        // That top spans x from 4.5 to 5.5, so the two corners with x above 5 touch the wall and
        // lose one step of brightness.
        EXPECT_EQ(c.ao, c.x > 5 ? 2 : 3);
        sawShade |= c.ao < 3;
      }
    }
  }
  // Without this the test would pass even if no quad matched the filter above.
  EXPECT_TRUE(sawShade);
}

TEST_F(Mesher, GlassNextToGlassShowsNoInnerFaceWaterTopShowsUnderAir) {
  Put({0, 0, 0}, "Glass");
  Put({1, 0, 0}, "Glass");
  // Two cubes have 12 faces; the touching pair is left out.
  EXPECT_EQ(MeshNaive(Volume()).transparent.quadCount(), 10u);
  Put({5, 0, 5}, "Water");
  Put({5, 0, 6}, "Water");
  Put({5, -1, 5}, "Stone");  // below, in chunk y = -1: hides the water's bottom
  const ChunkMesh m = MeshNaive(Volume());
  // Twelve faces, less the two between the water cells, less the one bottom resting on stone. The
  // cell at z = 6 keeps its bottom.
  EXPECT_EQ(m.water.quadCount(), 9u);
  Put({3, 3, 3}, "TallGrass");
  EXPECT_EQ(MeshGreedy(Volume()).cutout.quadCount(), 2u);
}

TEST_F(Mesher, ModelPreviewMeshCoversTheModelBox) {
  auto model = LoadModelFile(std::string(TOMBECK_ASSETS_DIR) + "/models/house_1.txt", types);
  const ChunkMesh m = MeshGreedy(BuildModelVolume(*model, types.Find("Dirt")));
  // An empty mesh would pass the bounds checks below without testing anything.
  ASSERT_FALSE(m.empty());
  for (const SubMesh* sub : {&m.opaque, &m.transparent})
    for (const auto& v : Vertices(*sub)) {
      // Cell 0 begins at -0.5 and the last cell, size - 1, ends at size - 0.5. The extra 0.01
      // absorbs rounding.
      EXPECT_GE(v.x, -0.5f - 0.01f);
      EXPECT_LE(v.x, model->sizeX - 0.5f + 0.01f);
      EXPECT_GE(v.y, -0.5f - 0.01f);
      EXPECT_LE(v.y, model->sizeY - 0.5f + 0.01f);
    }
}

// The face index of a quad from its normal (0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z).
int FaceOf(const MeshVertex& v) {
  const glm::ivec3 n(v.nx, v.ny, v.nz);
  for (int f = 0; f < 6; ++f)
    if (n == kFaceNormals[f]) return f;
  return -1;
}

TEST_F(Mesher, EveryFaceCarriesItsTypesTileAndBothMeshersAgree) {
  // A grass block wears three tiles; plaster and brick one each.
  Put({2, 2, 2}, "Grass");
  Put({6, 2, 2}, "Plaster");
  Put({10, 2, 2}, "Brick");
  for (const ChunkMesh& m : {MeshGreedy(Volume()), MeshNaive(Volume())}) {
    ASSERT_EQ(m.opaque.quadCount(), 18u);
    for (const MeshVertex& v : Vertices(m.opaque)) {
      // The blocks end at 2.5, 6.5 and 10.5, so 4 and 8 fall in the gaps between them.
      const char* type = v.x < 4 ? "Grass" : v.x < 8 ? "Plaster" : "Brick";
      const int face = FaceOf(v);
      SCOPED_TRACE(std::string(type) + " face " + std::to_string(face));
      EXPECT_EQ(v.tile, static_cast<int>(FaceTile(types.Find(type)->tiles, face)));
      EXPECT_EQ(v.look, 0) << "block faces take their tile coordinates from their position";
    }
  }
  // The loop above compares the mesh with FaceTile itself, so the grass tiles are also checked
  // against fixed values.
  const std::uint8_t grass = types.Find("Grass")->tiles;
  EXPECT_EQ(FaceTile(grass, 2), Tile::GrassTop);
  EXPECT_EQ(FaceTile(grass, 3), Tile::Dirt);
  for (int side : {0, 1, 4, 5}) EXPECT_EQ(FaceTile(grass, side), Tile::GrassSide);
}

TEST_F(Mesher, FacesOfOneColourButDifferentTilesNeverMerge) {
  // Two types alike in everything but their tiles, in a row: A A B B.
  for (const char* name : {"TileA", "TileB"}) {
    // Copying Stone keeps the remaining properties equal, so the tile is the one thing that can
    // stop a merge.
    auto d = std::make_shared<VoxelDefinition>(*types.Find("Stone"));
    d->name = name;
    d->tiles = types.Find(std::string_view(name) == "TileA" ? "Stone" : "Cobblestone")->tiles;
    types.Add(d);
  }
  for (int x = 0; x < 4; ++x) Put({x, 0, 0}, x < 2 ? "TileA" : "TileB");
  const ChunkMesh greedy = MeshGreedy(Volume());
  // Top, bottom and both long sides split in two, plus the two ends.
  EXPECT_EQ(greedy.opaque.quadCount(), 10u);
  EXPECT_DOUBLE_EQ(Area(greedy.opaque), Area(MeshNaive(Volume()).opaque));
  const std::vector<MeshVertex> vertices = Vertices(greedy.opaque);
  for (std::size_t q = 0; q < vertices.size(); q += 4) {
    const MeshVertex* v = &vertices[q];
    const float lo = std::min({v[0].x, v[1].x, v[2].x, v[3].x}), hi = std::max({v[0].x, v[1].x, v[2].x, v[3].x});
    const Tile expected = hi <= 1.5f + 1e-4f ? Tile::Stone : Tile::Cobblestone;
    // Cells 1 and 2 meet at x = 1.5, so a quad must lie wholly on one side of it.
    EXPECT_TRUE(hi <= 1.5f + 1e-4f || lo >= 1.5f - 1e-4f) << "a quad spans both types";
    EXPECT_EQ(v[0].tile, static_cast<int>(expected));
  }
}

TEST_F(Mesher, TorchLightFromTheCellInFrontPlantsAndTorchesNameTheirTileCorners) {
  Put({4, 0, 4}, "Stone");
  Chunk* chunk;
  int index;
  map.GetVoxelIndex(Cell(4, 1, 4), chunk, index, true);
  chunk->EditVoxel(index, [](Voxel& v) { v.torchLight = 11; });  // above the stone only
  Put({8, 0, 8}, "TallGrass");
  // A torch is an entry in the chunk's list, not a voxel, yet its quads arrive in the opaque mesh.
  // The loop below therefore picks them out by tile before checking the stone's light.
  chunk->torches().push_back({Cell(12, 1, 12), glm::ivec3(0, 1, 0)});
  for (const ChunkMesh& m : {MeshGreedy(Volume()), MeshNaive(Volume())}) {
    bool saw_top = false;
    for (const MeshVertex& v : Vertices(m.opaque)) {
      if (v.tile == static_cast<int>(Tile::Torch)) {
        EXPECT_TRUE(v.look & MeshVertexLook::kGlows);
        EXPECT_TRUE(v.look & MeshVertexLook::kOwnCorner);
        continue;
      }
      const bool top = FaceOf(v) == 2;
      saw_top |= top;
      // A face takes its light from the cell it looks into: the top sees the 11 set above, the
      // other five see 0.
      EXPECT_EQ(v.torchLight, top ? 11 : 0) << "face " << FaceOf(v);
    }
    EXPECT_TRUE(saw_top);
    ASSERT_EQ(m.cutout.quadCount(), 2u);
    int corners = 0;
    for (const MeshVertex& v : Vertices(m.cutout)) {
      EXPECT_EQ(v.tile, static_cast<int>(Tile::GrassTuft));
      EXPECT_TRUE(v.look & MeshVertexLook::kOwnCorner);
      // The U flag counts 1 and the V flag 2, numbering the corners 0 to 3; with both set, bit 3
      // is marked. All four corners seen gives 0b1111.
      corners |= 1 << ((v.look & MeshVertexLook::kCornerU ? 1 : 0) | (v.look & MeshVertexLook::kCornerV ? 2 : 0));
      EXPECT_LE(v.y, 0.1f) << "a tuft stays well below the top of its cell";
    }
    EXPECT_EQ(corners, 0b1111) << "each card spans the whole tile";
  }
}

// Volumes wider than a chunk (a model's box): merging runs across the 64-cell
// words the mesher tracks rows in, and a gap splits the row there.
TEST_F(Mesher, GreedyMergesRowsLongerThanAWord) {
  // No x equals -1, so that case has no gap. 63 and 64 are the cells on either side of the first
  // word boundary, and 100 lies inside the second word.
  for (int gap : {-1, 63, 64, 100}) {
    Voxel stone;
    stone.typeIndex = types.FindIndex("Stone");
    stone.hasContent = static_cast<std::uint8_t>(VoxelContent::Solid);
    MeshVolume vol(130, 1, 2);
    for (int z = 0; z < 2; ++z)
      for (int x = 0; x < 130; ++x)
        if (x != gap) vol.at(x, 0, z) = MakeMeshCell(stone, types.Get(stone.typeIndex));
    const ChunkMesh greedy = MeshGreedy(vol);
    SCOPED_TRACE(gap);
    // Top, bottom, both long sides and both ends; a gap cuts all four long
    // faces in two and adds its two end faces.
    EXPECT_EQ(greedy.opaque.quadCount(), gap < 0 ? 6u : 12u);
    // With no gap both areas are 784: 260 each for top and bottom, 130 for each long side and 2
    // for each end.
    EXPECT_DOUBLE_EQ(Area(greedy.opaque), Area(MeshNaive(vol).opaque));
  }
}

// The mesher keeps its working buffers from mesh to mesh: meshing the same
// chunk again and again must not make them, or anything else, grow.
TEST_F(Mesher, MeshingAgainAndAgainHoldsNoMoreMemory) {
  // Columns one to five blocks high, mixing stone and glass, give an uneven surface with both
  // opaque and transparent quads.
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y <= (x * 7 + z * 3) % 5; ++y) Put({x, y, z}, (x + z) % 3 ? "Stone" : "Glass");
  const MeshVolume vol = Volume();
  const Chunk& chunk = *map.GetChunk({0, 0, 0});
  const std::size_t quads = MeshGreedy(vol).quadCount();
  ASSERT_EQ(MeshGreedy(map, types, chunk).quadCount(), quads);
  // Measured after both overloads have run once, so that buffers grown by a first mesh are not
  // counted as a leak.
  const std::size_t before = testsupport::HeapBytes();
  for (int i = 0; i < 300; ++i) {
    ASSERT_EQ(MeshGreedy(vol).quadCount(), quads);
    ASSERT_EQ(MeshGreedy(map, types, chunk).quadCount(), quads);
  }
  // A mesh of this chunk is some tens of kilobytes; 300 of them kept would be megabytes.
  EXPECT_LT(testsupport::HeapBytes(), before + 256 * 1024);
}

}  // namespace
}  // namespace voxel
