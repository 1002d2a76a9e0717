// A chunk's compact cells: what is written is what is read, through palette
// growth and compaction, uniform and mixed storage, light set a cell at a time
// and all at once; uniform chunks cost no per-cell arrays; saved chunks of the
// old whole-voxel storage encode again to the same bytes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "voxel/chunk_codec.h"
#include "voxel/model_loader.h"
#include "voxel/terrain_generator.h"

namespace voxel {
namespace {

Voxel RandomVoxel(std::mt19937& random, int colours) {
  Voxel v;
  v.typeIndex = static_cast<std::uint16_t>(random() % 20);
  v.hasContent = static_cast<std::uint8_t>(random() % 3);
  v.flags = static_cast<std::uint8_t>(random() % 256);
  v.opaque = static_cast<std::uint8_t>(random() % 16);
  v.light = static_cast<std::uint8_t>(random() % 16);
  v.torchLight = static_cast<std::uint8_t>(random() % 16);
  const std::uint32_t c = static_cast<std::uint32_t>(random() % static_cast<unsigned>(colours));
  v.color = Color32(static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8), 7, 255);
  return v;
}

// Random writes of every kind against a plain array of voxels; the chunk
// must read back the array after each step.
TEST(ChunkCells, ReadBackWhatWasWrittenThroughEveryKindOfWrite) {
  struct Case {
    const char* name;
    int colours;  // distinct colours among the looks written
    int writes;   // single-cell writes between checks
  };
  const Case cases[] = {
      {"a few looks", 2, 300},
      {"hundreds of looks, as a coloured house", 400, 2000},
      // More distinct looks than the palette holds before it is compacted.
      {"looks beyond the palette's bound", 1 << 20, 12000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::mt19937 random(21);
    Chunk chunk({1, -2, 3});
    std::array<Voxel, kChunkVoxels> want{};
    auto check = [&](const char* after) {
      int solid = 0;
      for (int i = 0; i < kChunkVoxels; ++i) {
        ASSERT_TRUE(chunk.voxel(i) == want[static_cast<std::size_t>(i)]) << "cell " << i << " after " << after;
        solid += want[static_cast<std::size_t>(i)].hasContent == static_cast<std::uint8_t>(VoxelContent::Solid);
      }
      ASSERT_EQ(chunk.CountSolid(), solid) << after;
      // Looks no cell uses any more are dropped before the palette outgrows
      // its two-byte indices: never more than twice the cells.
      ASSERT_LE(chunk.looks().size(), 2u * kChunkVoxels) << after;
    };
    check("nothing");
    for (int round = 0; round < 4; ++round) {
      for (int k = 0; k < c.writes; ++k) {
        const int i = static_cast<int>(random() % kChunkVoxels);
        want[static_cast<std::size_t>(i)] = RandomVoxel(random, c.colours);
        chunk.SetVoxel(i, want[static_cast<std::size_t>(i)]);
      }
      check("single writes");
      for (int k = 0; k < 500; ++k) {
        const int i = static_cast<int>(random() % kChunkVoxels);
        Voxel& w = want[static_cast<std::size_t>(i)];
        w.light = static_cast<std::uint8_t>(random() % 16);
        w.torchLight = static_cast<std::uint8_t>(random() % 16);
        chunk.SetLight(i, w.light, w.torchLight);
      }
      check("light writes");
      chunk.EditVoxel(77, [](Voxel& v) { v.SetRotation(3); });
      want[77].SetRotation(3);
      check("an edit");
      chunk.Compact();
      check("compaction");
      Chunk copy = chunk;
      chunk = Chunk({0, 0, 0});  // the copy must own its cells
      chunk = copy;
      check("a copy");
    }
    // Light all at once: uniform, then mixed.
    std::array<std::uint8_t, kChunkVoxels> sun, torch;
    sun.fill(15);
    torch.fill(0);
    chunk.SetLights(sun.data(), torch.data());
    for (Voxel& w : want) w.light = 15, w.torchLight = 0;
    check("uniform light");
    sun[4000] = 3, torch[9] = 12;
    chunk.SetLights(sun.data(), torch.data());
    want[4000].light = 3, want[9].torchLight = 12;
    check("mixed light");
    chunk.SetVoxels(want.data());
    check("all cells at once");
    chunk.Fill(want[5]);
    want.fill(want[5]);
    check("a fill");
    chunk.SetVoxel(300, RandomVoxel(random, c.colours));
    want[300] = chunk.voxel(300);
    check("a write into a filled chunk");
  }
}

// Open sky and buried rock keep one value; a surface chunk two bytes and a
// light byte a cell and its few looks.
TEST(ChunkCells, UniformChunksKeepOneValue) {
  const VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  TerrainGenerator terrain({.seed = 4}, types);
  auto lit = [](Chunk& c, int sun) {
    std::array<std::uint8_t, kChunkVoxels> s, t{};
    s.fill(static_cast<std::uint8_t>(sun));
    c.SetLights(s.data(), t.data());
  };
  Chunk sky({0, 6, 0}), rock({0, -6, 0}), surface({0, 0, 0});
  terrain.Generate(sky);
  terrain.Generate(rock);
  terrain.Generate(surface);
  lit(sky, 15);
  lit(rock, 0);
  EXPECT_EQ(sky.lookIndices(), nullptr);
  EXPECT_EQ(rock.lookIndices(), nullptr);
  EXPECT_EQ(rock.looks().size(), 1u);
  EXPECT_LT(sky.StorageBytes(), 512u);
  EXPECT_LT(rock.StorageBytes(), 512u);
  ASSERT_NE(surface.lookIndices(), nullptr);
  EXPECT_LT(surface.looks().size(), 16u);
  EXPECT_LT(surface.StorageBytes(), 3u * kChunkVoxels + 1024u);
  // Digging one cell out of the rock makes it mixed; filling it back and
  // compacting makes it one value again.
  const Voxel stone = rock.voxel(0);
  rock.SetVoxel(100, Voxel{});
  EXPECT_NE(rock.lookIndices(), nullptr);
  EXPECT_TRUE(rock.voxel(100).IsEmpty());
  EXPECT_TRUE(rock.voxel(101) == stone);
  rock.SetVoxel(100, stone);
  rock.Compact();
  EXPECT_EQ(rock.lookIndices(), nullptr);
  EXPECT_TRUE(rock.voxel(100) == stone);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The fuzz seeds were saved from chunks that held whole voxels; loaded into
// the compact cells and saved again they give the very same bytes.
TEST(ChunkCells, SavedChunksEncodeAgainToTheSameBytes) {
  VoxelDefinitions types = VoxelDefinitions::WithDefaults();
  for (const auto& m : LoadModelList(std::string(TOMBECK_ASSETS_DIR) + "/models/index.txt", types))
    for (const auto& t : m->types) types.Add(t);
  for (const char* name : {"empty_modified.bin", "ground_with_hole.bin", "house_on_ground.bin"}) {
    SCOPED_TRACE(name);
    const auto blob = ReadBytes(std::filesystem::path(TOMBECK_SOURCE_DIR) / "fuzz/corpus/chunk" / name);
    ASSERT_GT(blob.size(), 5u);
    Chunk chunk({0, 0, 0});
    const DecodedChunk decoded = DecodeChunk(blob.data(), blob.size(), types);
    ApplyDecoded(decoded, chunk);
    // Applying marks a chunk populated; the seeds were saved before it was.
    chunk.Set(ChunkFlags::Populated, (decoded.flags & static_cast<std::uint8_t>(ChunkFlags::Populated)) != 0);
    EXPECT_EQ(EncodeChunk(chunk, types), blob);
  }
}

}  // namespace
}  // namespace voxel
