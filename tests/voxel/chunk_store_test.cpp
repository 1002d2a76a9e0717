/*
 * Checks that chunks survive being packed into blobs and stored as database rows, and that damaged
 * data is refused with a readable reason. The fixture gives each test its own temporary database
 * and voxel table; chunks are generated, altered by hand, then sent either straight through
 * EncodeChunk, DecodeChunk and ApplyDecoded or through a ChunkStore over that database. Revisions
 * tie the storage tests together: they decide whether a repeated Save writes anything, and Load
 * hands them back with the rows. The LzPacking tests need no database and feed the packer and
 * unpacker raw bytes.
 */
#include "voxel/chunk_store.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>

#include "engine/storage/refusing_storage.h"
#include "platform/desktop/sqlite_storage.h"
#include "support/temp_dir.h"
#include "voxel/terrain_generator.h"

namespace voxel {
namespace {

struct Store : ::testing::Test {
  testsupport::TempDir dir;  // outlives the store
  // Held by pointer so that a test can hand the database over to another storage object. Members
  // are destroyed in reverse order, so the database goes before the directory holding its file.
  std::unique_ptr<engine::SqliteStorage> db =
      std::make_unique<engine::SqliteStorage>((dir.path() / "tombeck.db").string());
  VoxelDefinitions types = VoxelDefinitions::WithDefaults();

  // The voxels hold indices into the fixture's table, so the same table has to be passed when the
  // chunk is encoded.
  std::unique_ptr<Chunk> Generated(ChunkCoord c) {
    auto chunk = std::make_unique<Chunk>(c);
    TerrainGenerator({.seed = 9}, types).Generate(*chunk);
    return chunk;
  }
  // The caller picks the revision and nothing here advances it. A second change to a chunk that
  // was already saved needs a new number, or Save may find nothing to write.
  static void Modify(Chunk& c, int index, std::uint16_t type, std::uint64_t revision) {
    c.SetVoxel(index, Voxel{.typeIndex = type, .hasContent = 1, .flags = 0x20, .opaque = 15, .color = {1, 2, 3, 4}});
    c.Set(ChunkFlags::Modified);
    c.Set(ChunkFlags::WithoutTrees);
    c.SetRevision(revision);
  }
};

TEST_F(Store, CodecRoundTripKeepsVoxelsFlagsAndTorches) {
  auto c = Generated({-2, 0, 3});
  Modify(*c, 291, types.FindIndex("Brick"), 1);
  Voxel hole = c->voxel(5);
  hole.hasContent = static_cast<std::uint8_t>(VoxelContent::Hole);
  c->SetVoxel(5, hole);
  // A torch's cell is in world space, hence the chunk's origin plus a local offset. The chunk lies
  // at negative x, so the round trip covers a negative cell as well.
  c->torches().push_back({c->origin() + glm::ivec3(1, 2, 3), {0, 0, -1}});
  const auto blob = EncodeChunk(*c, types);
  const DecodedChunk d = DecodeChunk(blob.data(), blob.size(), types);
  Chunk back({-2, 0, 3});
  ApplyDecoded(d, back);
  // Five fields are compared one by one. The light and torchLight values are left out, so this
  // loop says nothing about whether they survive.
  for (int i = 0; i < kChunkVoxels; ++i) {
    const Voxel &a = c->voxel(i), &b = back.voxel(i);
    ASSERT_TRUE(a.typeIndex == b.typeIndex && a.hasContent == b.hasContent && a.flags == b.flags &&
                a.opaque == b.opaque && a.color == b.color)
        << i;
  }
  EXPECT_TRUE(back.isModified());
  EXPECT_TRUE(back.Has(ChunkFlags::WithoutTrees));
  // This has to be an ASSERT: with no torch decoded, the indexing below would read past the end of
  // an empty vector.
  ASSERT_EQ(back.torches().size(), 1u);
  EXPECT_EQ(back.torches()[0].cell, c->torches()[0].cell);
  EXPECT_EQ(back.torches()[0].normal, glm::ivec3(0, 0, -1));
}

// Both row formats carry the whole chunk; the desktop reads either.
TEST_F(Store, EachRowFormatRoundTripsTheSameChunk) {
  auto c = Generated({1, -1, 2});
  Modify(*c, 77, types.FindIndex("Glass"), 3);
  Voxel hole = c->voxel(9);
  hole.hasContent = static_cast<std::uint8_t>(VoxelContent::Hole);
  c->SetVoxel(9, hole);
  c->torches().push_back({c->origin() + glm::ivec3(4, 5, 6), {1, 0, 0}});
  for (const ChunkBlobFormat format : {ChunkBlobFormat::Zstd, ChunkBlobFormat::Lz}) {
    SCOPED_TRACE(static_cast<int>(format));
    const auto blob = EncodeChunk(*c, types, format);
    // Byte 4 comes right after the four letters T, V, C, K that open a record.
    EXPECT_EQ(blob[4], static_cast<std::uint8_t>(format)) << "the format byte names the packing";
    // The product is taken before the division, so the limit is 2.25 bytes a voxel, a quarter of 9
    // bytes each.
    EXPECT_LT(blob.size(), std::size_t{kChunkVoxels} * 9 / 4) << "packed well below the raw payload";
    const DecodedChunk d = DecodeChunk(blob.data(), blob.size(), types);
    Chunk back(c->coord());
    ApplyDecoded(d, back);
    for (int i = 0; i < kChunkVoxels; ++i) {
      const Voxel &a = c->voxel(i), &b = back.voxel(i);
      ASSERT_TRUE(a.typeIndex == b.typeIndex && a.hasContent == b.hasContent && a.flags == b.flags &&
                  a.opaque == b.opaque && a.color == b.color)
          << i;
    }
    ASSERT_EQ(back.torches().size(), 1u);
    EXPECT_EQ(back.torches()[0].cell, c->torches()[0].cell);
  }
}

TEST_F(Store, ASaveHoldingBothFormatsLoadsWhole) {
  ChunkStore store(*db, "world");
  auto a = Generated({0, 0, 0});
  auto b = Generated({1, 0, 0});
  Modify(*a, 3, types.FindIndex("Brick"), 1);
  Modify(*b, 4, types.FindIndex("Glass"), 2);
  // WriteRaw stores a ready-made blob, which lets the test choose the format of each row; Save
  // takes no format here.
  store.WriteRaw(a->coord(), EncodeChunk(*a, types, ChunkBlobFormat::Zstd), 1);
  store.WriteRaw(b->coord(), EncodeChunk(*b, types, ChunkBlobFormat::Lz), 2);
  std::vector<std::uint16_t> types_seen;
  // The revision tells the two rows apart: revision 1 is the chunk changed at cell 3, the other
  // was changed at cell 4. The expected list further down also relies on (0, 0, 0) arriving before
  // (1, 0, 0).
  auto result = store.Load(types, [&](ChunkCoord, const DecodedChunk& d, std::uint64_t revision) {
    types_seen.push_back(d.voxels[revision == 1 ? 3 : 4].typeIndex);
  });
  EXPECT_EQ(result.loaded, 2);
  EXPECT_EQ(types_seen, (std::vector<std::uint16_t>{types.FindIndex("Brick"), types.FindIndex("Glass")}));
}

TEST(LzPacking, PackedBytesUnpackToTheSameBytes) {
  // The parentheses select the count-and-value constructor; braces would ask for a list of two
  // elements.
  auto run = [](std::size_t n, std::uint8_t v) { return std::vector<std::uint8_t>(n, v); };
  std::vector<std::uint8_t> noise, pattern;
  for (int i = 0; i < 1000; ++i) noise.push_back(static_cast<std::uint8_t>((i * 7919) >> (i % 5)));
  // A 64-byte pattern that rises by one every 4096 bytes, so distant stretches differ. Byte 4101
  // is 5 * 3 + 1 = 16, and the largest value, 63 * 3 + 17 = 206, still fits in a byte.
  for (int i = 0; i < 70000; ++i) pattern.push_back(static_cast<std::uint8_t>((i % 64) * 3 + (i / 4096)));
  std::vector<std::uint8_t> literal_run_literal = {1, 2};
  literal_run_literal.insert(literal_run_literal.end(), 200, 0);
  literal_run_literal.push_back(3);
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"one byte", {42}},
      {"shorter than a copy", {5, 5, 5}},
      {"shortest copy", run(5, 9)},
      {"longest short copy and one more", run(132, 9)},
      {"a long copy", run(40000, 9)},
      {"longer than the longest copy", run(70000, 9)},
      {"literal, run, literal", literal_run_literal},
      {"longest literal", std::vector<std::uint8_t>(noise.begin(), noise.begin() + 128)},
      {"no repeats", noise},
      {"a pattern beyond the farthest distance", pattern},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto packed = PackLz(c.bytes.data(), c.bytes.size());
    // The unpacked size is supplied by the caller and must match exactly; the next test shows
    // streams refused for giving more or less.
    EXPECT_EQ(UnpackLz(packed.data(), packed.size(), c.bytes.size()), c.bytes);
    // One control byte covers up to 128 literals and the extra 1 pays for a last partial run. For
    // 1000 bytes the limit is 1000 + 7 + 1 = 1008, which is eight control bytes.
    EXPECT_LE(packed.size(), c.bytes.size() + c.bytes.size() / 128 + 1) << "literals cost one byte in 128";
  }
}

TEST(LzPacking, DamagedPackingIsRejectedWithAReason) {
  // A control byte n below 128 announces n + 1 literals: {4, 1, 2, 3, 4, 5} yields five bytes
  // where 3 were stated. From 128 up it is a copy, followed by a two-byte distance, and 255 adds a
  // two-byte count. In {0, 7, 128, 2, 0} only one byte has been written when the copy reaches back
  // two.
  const struct {
    const char* name;
    std::vector<std::uint8_t> packed;
    std::size_t expected;
    const char* says;
  } cases[] = {
      {"longer than stated", {4, 1, 2, 3, 4, 5}, 3, "longer than its stated size"},
      {"shorter than stated", {1, 9, 9}, 5, "shorter than its stated size"},
      {"literal cut short", {4, 1, 2}, 5, "ends inside a literal run"},
      {"copy without its distance", {1, 7, 7, 130, 1}, 8, "ends inside a copy"},
      {"long copy without its count", {1, 7, 7, 255, 1, 0, 5}, 200, "ends inside a copy"},
      {"long copy beyond the stated size", {1, 7, 7, 255, 1, 0, 0, 1}, 200, "longer than its stated size"},
      {"copy from before the start", {0, 7, 128, 2, 0}, 5, "reaches before the start"},
      {"copy from distance zero", {0, 7, 128, 0, 0}, 5, "reaches before the start"},
  };
  for (const auto& c : cases) {
    try {
      UnpackLz(c.packed.data(), c.packed.size(), c.expected);
      // Reached only if nothing was thrown. An exception of another type is not caught here and
      // fails the test too.
      ADD_FAILURE() << c.name;
    } catch (const ChunkDecodeError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
  }
  // A stated size beyond any chunk is refused before anything is allocated.
  std::vector<std::uint8_t> huge = {'T', 'V', 'C', 'K', 2, 0xFF, 0xFF, 0xFF, 0xFF, 200, 0};
  // The four 0xFF bytes after the format byte state a size of 4294967295.
  EXPECT_THROW(DecodeChunk(huge.data(), huge.size(), VoxelDefinitions::WithDefaults()), ChunkDecodeError);
}

TEST_F(Store, DamagedBlobsAreRejectedWithAReason) {
  auto c = Generated({0, 0, 0});
  const auto good = EncodeChunk(*c, types);
  auto withVersion = good;
  withVersion[4] = 99;
  auto badZstd = good;
  // The first ten bytes stay intact, so the record still passes as a known format and the refusal
  // has to come from the packed data. XOR with a nonzero value changes each byte it touches.
  for (std::size_t i = 10; i < badZstd.size(); ++i) badZstd[i] ^= 0x5A;
  auto truncated = good;
  truncated.resize(good.size() / 2);
  // The blob paired with this table is undamaged; decoding fails because its voxel types cannot be
  // found among the definitions given.
  VoxelDefinitions fewer;  // knows none of the saved types
  struct Case {
    std::vector<std::uint8_t> blob;
    const VoxelDefinitions* types;
    const char* says;
  } cases[] = {
      {{}, &types, "not a chunk record"},
      {{'X', 'V', 'C', 'K', 1, 0}, &types, "not a chunk record"},
      {withVersion, &types, "format version 99 is not 1 or 2"},
      {badZstd, &types, "damaged"},
      {truncated, &types, "damaged"},
      {good, &fewer, "unknown voxel type"},
  };
  for (const auto& k : cases) {
    try {
      DecodeChunk(k.blob.data(), k.blob.size(), *k.types);
      ADD_FAILURE() << k.says;
    } catch (const ChunkDecodeError& e) {
      EXPECT_NE(std::string(e.what()).find(k.says), std::string::npos) << e.what();
    }
  }
}

TEST_F(Store, SaveThenLoadGivesTheModifiedChunksOnly) {
  ChunkStore store(*db, "world");
  std::vector<std::unique_ptr<Chunk>> chunks;
  for (int i = 0; i < 4; ++i) chunks.push_back(Generated({i - 2, -1, i}));
  Modify(*chunks[1], 10, types.FindIndex("Glass"), 5);
  Modify(*chunks[3], 4000, types.FindIndex("Brick"), 6);
  std::vector<Chunk*> raw;
  for (auto& c : chunks) raw.push_back(c.get());

  EXPECT_EQ(store.Save(raw, types), 2);
  EXPECT_EQ(store.RowCount(), 2);
  EXPECT_EQ(store.Save(raw, types), 0);  // nothing changed since
  EXPECT_EQ(store.MaxRevision(), 6u);

  std::map<std::tuple<int, int, int>, DecodedChunk> loaded;
  // A second store object does the reading, so the chunks must come from the database and not from
  // anything the first one remembers.
  auto result = ChunkStore(*db, "world").Load(types, [&](ChunkCoord c, const DecodedChunk& d, std::uint64_t) {
    loaded[{c.x, c.y, c.z}] = d;
  });
  EXPECT_EQ(result.loaded, 2);
  EXPECT_TRUE(result.bad.empty());
  for (Chunk* c : {raw[1], raw[3]}) {
    auto it = loaded.find({c->coord().x, c->coord().y, c->coord().z});
    ASSERT_NE(it, loaded.end());
    Chunk back(c->coord());
    ApplyDecoded(it->second, back);
    for (int i = 0; i < kChunkVoxels; ++i) ASSERT_TRUE(back.voxel(i) == c->voxel(i)) << "cell " << i;
  }
  // Another save name shares the table but not the rows.
  EXPECT_EQ(ChunkStore(*db, "other").RowCount(), 0);
}

TEST_F(Store, CorruptRowIsReportedByPositionAndTheRestLoads) {
  ChunkStore store(*db, "world");
  auto a = Generated({1, 0, 1}), b = Generated({-3, -1, 2});
  Modify(*a, 1, types.FindIndex("Brick"), 1);
  Modify(*b, 1, types.FindIndex("Brick"), 2);
  store.Save({a.get(), b.get()}, types);
  // Replaces the row just saved for b, which is why the count below stays at 2. The opening
  // letters and format byte are valid, so the fault is found only in what follows them.
  store.WriteRaw({-3, -1, 2}, {'T', 'V', 'C', 'K', 1, 1, 2, 3}, 2);
  std::vector<ChunkCoord> applied;
  auto result = store.Load(types, [&](ChunkCoord c, const DecodedChunk&, std::uint64_t) { applied.push_back(c); });
  EXPECT_EQ(result.loaded, 1);
  ASSERT_EQ(result.bad.size(), 1u);
  EXPECT_EQ(result.bad[0].coord, ChunkCoord(-3, -1, 2));
  EXPECT_EQ(applied, std::vector<ChunkCoord>{ChunkCoord(1, 0, 1)});
  EXPECT_EQ(store.RowCount(), 2);  // the damaged row is kept, not overwritten
}

// A store that refuses its saves (a data folder another game holds) shows the
// saved rows and writes none, not even an unreadable row kept aside.
TEST_F(Store, ARefusingStoreShowsTheSavedRowsAndWritesNone) {
  auto a = Generated({0, 0, 0});
  Modify(*a, 1, types.FindIndex("Brick"), 3);
  ChunkStore(*db, "world").Save({a.get()}, types);
  ChunkStore(*db, "world").WriteRaw({1, 0, 0}, {'T', 'V', 'C', 'K', 9}, 4);
  // From here the fixture's db is null; all further access has to go through the refusing storage.
  engine::RefusingStorage refusing(std::move(db), "another game holds the folder");
  ChunkStore store(refusing, "world");
  EXPECT_EQ(store.RowCount(), 2);
  EXPECT_THROW(store.Load(types, [](ChunkCoord, const DecodedChunk&, std::uint64_t) {}), engine::StorageError);
  // A new revision gives Save something to write. Without it the chunk would match its stored row
  // and the call might never reach the refusal.
  Modify(*a, 2, types.FindIndex("Glass"), 5);
  EXPECT_THROW(store.Save({a.get()}, types), engine::StorageError);
  EXPECT_THROW(store.WriteRaw({2, 0, 0}, {1}, 6), engine::StorageError);
  EXPECT_THROW(store.DeleteAll(), engine::StorageError);
  EXPECT_EQ(store.Coords(), (std::vector<ChunkCoord>{ChunkCoord(0, 0, 0), ChunkCoord(1, 0, 0)}));
  // The 4 belongs to the unreadable row, so the maximum counts rows that cannot be decoded.
  // Revisions 5 and 6 were refused and leave no trace.
  EXPECT_EQ(store.MaxRevision(), 4u);
  EXPECT_TRUE(ChunkRowsOf(refusing).ChunksKeptAside("world", {1, 0, 0}).empty());
}

TEST_F(Store, SaveInsideARolledBackTransactionIsWrittenAgainLater) {
  ChunkStore store(*db, "world");
  auto a = Generated({0, 0, 0});
  Modify(*a, 1, types.FindIndex("Brick"), 3);
  {
    // Leaving the block without Commit undoes the save, even though Save has already reported one
    // chunk written.
    engine::StorageTransaction outer(*db);
    EXPECT_EQ(store.Save({a.get()}, types), 1);
  }  // rolled back
  // Save must not treat the chunk as stored for good while an outer transaction can still fail;
  // otherwise the change would be lost without a further attempt.
  EXPECT_TRUE(a->NeedsSave());
  EXPECT_EQ(store.RowCount(), 0);
  {
    engine::StorageTransaction outer(*db);
    // The revision is still 3, so this write happens only because the rolled-back one was not
    // counted.
    EXPECT_EQ(store.Save({a.get()}, types), 1);
    outer.Commit();
  }
  EXPECT_EQ(store.RowCount(), 1);
  // The next save sees the committed revision and writes nothing.
  EXPECT_EQ(store.Save({a.get()}, types), 0);
  // Read after the third Save; the test claims nothing about NeedsSave between the commit and that
  // call.
  EXPECT_FALSE(a->NeedsSave());
}

}  // namespace
}  // namespace voxel
