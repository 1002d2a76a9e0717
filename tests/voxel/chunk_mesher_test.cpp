#include "voxel/chunk_mesher.h"

#include <gtest/gtest.h>

#include "support/heap_bytes.h"
#include "voxel/model_loader.h"
#include "voxel/voxel_map.h"

namespace voxel {
namespace {

struct Mesher : ::testing::Test {
  VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  VoxelMap map;

  void Put(Cell c, const char* type, Color32 color = kWhite) {
    Chunk* chunk;
    int index;
    map.GetVoxelIndex(c, chunk, index, true);
    Voxel v = chunk->voxel(index);
    v.typeIndex = types.FindIndex(type);
    v.hasContent = 1;
    v.opaque = types.Get(v.typeIndex)->opacity;
    v.color = color;
    v.light = 15;
    chunk->SetVoxel(index, v);
  }
  MeshVolume Volume(ChunkCoord c = {0, 0, 0}) { return BuildChunkVolume(map, types, *map.GetOrCreateChunk(c)); }
  static double Area(const SubMesh& m) {
    double a = 0;
    for (std::size_t q = 0; q < m.vertices.size(); q += 4) {
      glm::vec3 p0(m.vertices[q].x, m.vertices[q].y, m.vertices[q].z);
      glm::vec3 p1(m.vertices[q + 1].x, m.vertices[q + 1].y, m.vertices[q + 1].z);
      glm::vec3 p3(m.vertices[q + 3].x, m.vertices[q + 3].y, m.vertices[q + 3].z);
      a += glm::length(glm::cross(p1 - p0, p3 - p0));
    }
    return a;
  }
};

TEST_F(Mesher, LoneCubeHasSixOutwardFacesOnItsCellBounds) {
  Put({3, 4, 5}, "Stone");
  for (auto mesh : {MeshGreedy(Volume()), MeshNaive(Volume())}) {
    ASSERT_EQ(mesh.opaque.quadCount(), 6u);
    for (std::size_t q = 0; q < 24; q += 4) {
      const auto& v = mesh.opaque.vertices;
      glm::vec3 p0(v[q].x, v[q].y, v[q].z), p1(v[q + 1].x, v[q + 1].y, v[q + 1].z), p2(v[q + 2].x, v[q + 2].y, v[q + 2].z);
      glm::vec3 n(v[q].nx, v[q].ny, v[q].nz);
      // Counter-clockwise seen from outside: the winding normal is the face normal.
      EXPECT_GT(glm::dot(glm::cross(p1 - p0, p2 - p0), n), 0);
      for (int k = 0; k < 4; ++k) {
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
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 4u * 4 + 2);
  const ChunkMesh greedy = MeshGreedy(Volume());
  EXPECT_EQ(greedy.opaque.quadCount(), 6u);
  EXPECT_DOUBLE_EQ(Area(greedy.opaque), Area(MeshNaive(Volume()).opaque));
}

TEST_F(Mesher, FlatLayerBecomesOneTopQuadButColoursDoNotMerge) {
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x) Put({x, 0, z}, "Stone");
  EXPECT_EQ(MeshGreedy(Volume()).opaque.quadCount(), 6u);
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
  EXPECT_EQ(MeshGreedy(Volume()).opaque.quadCount(), MeshNaive(Volume()).opaque.quadCount());
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 2048u * 6);
}

TEST_F(Mesher, NeighbourChunkHidesBorderFaces) {
  Put({15, 0, 0}, "Stone");
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 6u);
  Put({16, 0, 0}, "Stone");  // in chunk (1, 0, 0)
  EXPECT_EQ(MeshNaive(Volume()).opaque.quadCount(), 5u);
  Put({-1, 0, 0}, "Stone");  // in chunk (-1, 0, 0): a different cell, faces stay
  EXPECT_EQ(MeshNaive(Volume({-1, 0, 0})).opaque.quadCount(), 6u);
}

TEST_F(Mesher, CornerShadingDarkensTheInsideCorner) {
  Put({5, 0, 5}, "Stone");
  Put({6, 1, 5}, "Stone");  // a wall beside the top face of the first block
  const ChunkMesh m = MeshNaive(Volume());
  bool sawShade = false;
  for (std::size_t q = 0; q < m.opaque.vertices.size(); q += 4) {
    const auto& v = m.opaque.vertices[q];
    if (v.ny == 1 && std::abs(v.y - 0.5f) < 1e-6 && v.x < 6) {
      for (int k = 0; k < 4; ++k) {
        const auto& c = m.opaque.vertices[q + k];
        EXPECT_EQ(c.ao, c.x > 5 ? 2 : 3);
        sawShade |= c.ao < 3;
      }
    }
  }
  EXPECT_TRUE(sawShade);
}

TEST_F(Mesher, GlassNextToGlassShowsNoInnerFaceWaterTopShowsUnderAir) {
  Put({0, 0, 0}, "Glass");
  Put({1, 0, 0}, "Glass");
  EXPECT_EQ(MeshNaive(Volume()).transparent.quadCount(), 10u);
  Put({5, 0, 5}, "Water");
  Put({5, 0, 6}, "Water");
  Put({5, -1, 5}, "Stone");  // below, in chunk y = -1: hides the water's bottom
  const ChunkMesh m = MeshNaive(Volume());
  EXPECT_EQ(m.water.quadCount(), 9u);
  Put({3, 3, 3}, "TallGrass");
  EXPECT_EQ(MeshGreedy(Volume()).cutout.quadCount(), 2u);
}

TEST_F(Mesher, ModelPreviewMeshCoversTheModelBox) {
  auto model = LoadModelFile(std::string(TOMBECK_ASSETS_DIR) + "/models/house_1.txt", types);
  const ChunkMesh m = MeshGreedy(BuildModelVolume(*model, types.Find("Dirt")));
  ASSERT_FALSE(m.empty());
  for (const SubMesh* sub : {&m.opaque, &m.transparent})
    for (const auto& v : sub->vertices) {
      EXPECT_GE(v.x, -0.5f - 0.01f);
      EXPECT_LE(v.x, model->sizeX - 0.5f + 0.01f);
      EXPECT_GE(v.y, -0.5f - 0.01f);
      EXPECT_LE(v.y, model->sizeY - 0.5f + 0.01f);
    }
}

// Volumes wider than a chunk (a model's box): merging runs across the 64-cell
// words the mesher tracks rows in, and a gap splits the row there.
TEST_F(Mesher, GreedyMergesRowsLongerThanAWord) {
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
    EXPECT_DOUBLE_EQ(Area(greedy.opaque), Area(MeshNaive(vol).opaque));
  }
}

// The mesher keeps its working buffers from mesh to mesh: meshing the same
// chunk again and again must not make them, or anything else, grow.
TEST_F(Mesher, MeshingAgainAndAgainHoldsNoMoreMemory) {
  for (int z = 0; z < 16; ++z)
    for (int x = 0; x < 16; ++x)
      for (int y = 0; y <= (x * 7 + z * 3) % 5; ++y) Put({x, y, z}, (x + z) % 3 ? "Stone" : "Glass");
  const MeshVolume vol = Volume();
  const std::size_t quads = MeshGreedy(vol).quadCount();
  const std::size_t before = testsupport::HeapBytes();
  for (int i = 0; i < 300; ++i) ASSERT_EQ(MeshGreedy(vol).quadCount(), quads);
  // A mesh of this chunk is some tens of kilobytes; 300 of them kept would be megabytes.
  EXPECT_LT(testsupport::HeapBytes(), before + 256 * 1024);
}

}  // namespace
}  // namespace voxel
