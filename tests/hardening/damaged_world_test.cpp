// Damaged rows of the world's chunk save: each is named with its chunk and
// what is wrong, the world starts around it, and the row survives the chunk
// that is generated (and later saved) in its place.
#include <gtest/gtest.h>

#include <zstd.h>

#include <string>
#include <vector>

#include "hardening/boot_fixture.h"
#include "hardening/save_fixture.h"
#include "platform/desktop/sqlite_storage.h"
#include "voxel/chunk_codec.h"
#include "voxel/chunk_store.h"

namespace hardening {
namespace {

using Blob = std::vector<std::uint8_t>;

// Puts sixteen cells in one row, Planks at even x and Brick at odd x, so the encoded record has
// two types to carry. The indexes come from the table passed in, which lets DamagedRows build the
// same chunk against an extended table.
voxel::Chunk SampleChunk(const voxel::VoxelDefinitions& types) {
  voxel::Chunk chunk(voxel::ChunkCoord(0, 0, 0));
  chunk.Set(voxel::ChunkFlags::Modified);
  for (int x = 0; x < 16; ++x) {
    chunk.EditVoxel(voxel::VoxelIndex(x, 5, 3), [&](voxel::Voxel& v) {
      v.typeIndex = types.FindIndex(x % 2 ? "Brick" : "Planks");
      v.hasContent = 1;
      v.opaque = 15;
    });
  }
  return chunk;
}

// Skips the five header bytes and unpacks the zstd frame behind them. The buffer is sized from the
// length the frame itself records, so this only works on an intact record; a damaged one would
// give an error code as the size.
Blob Payload(const Blob& blob) {
  Blob raw(ZSTD_getFrameContentSize(blob.data() + 5, blob.size() - 5));
  raw.resize(ZSTD_decompress(raw.data(), raw.size(), blob.data() + 5, blob.size() - 5));
  return raw;
}
// The reverse of Payload: wraps any bytes in a valid header and a valid frame. The decoder then
// gets past decompression and has to find the damage in the contents.
Blob Row(const Blob& payload) {
  Blob row(5 + ZSTD_compressBound(payload.size()));
  // Four letters and the version byte; the count of 5 leaves out the literal's closing zero.
  std::copy_n("TVCK\x01", 5, row.begin());
  // The buffer starts at zstd's worst-case size and is cut to what the compression really wrote.
  row.resize(5 + ZSTD_compress(row.data() + 5, row.size() - 5, payload.data(), payload.size(), 3));
  return row;
}

// The reason is the exact text expected, both inside the logged line and in the reason column.
struct DamagedRow {
  const char* what;
  Blob blob;
  const char* reason;
};

// Each case but the plain text starts from an encoded chunk. The order matters: the index picks
// the chunk through CoordOf, and the second test takes row 0 as the newer format.
std::vector<DamagedRow> DamagedRows() {
  const auto types = voxel::VoxelDefinitions::WithDefaults();
  const Blob good = voxel::EncodeChunk(SampleChunk(types), types);
  Blob newer = good;
  // Byte 4 is the version, right after the four letters; the rest of the record stays intact.
  newer[4] = 3;
  // The header stays whole, but the zstd frame loses its last seven bytes.
  const Blob truncated(good.begin(), good.end() - 7);
  // Keeps the good header and puts 64 bytes that are no zstd frame behind it: 0, 37, 74, 111 and
  // so on, wrapping at 256.
  Blob bad_zstd(good.begin(), good.begin() + 5);
  for (int i = 0; i < 64; ++i) bad_zstd.push_back(static_cast<std::uint8_t>(i * 37));
  // Half the payload is compressed again by Row, so it unpacks without error and runs out only
  // while the chunk is being read.
  Blob short_payload = Payload(good);
  short_payload.resize(short_payload.size() / 2);
  Blob long_payload = Payload(good);
  long_payload.insert(long_payload.end(), 10, 0);
  // A type only the writer's table has (a name no shipped table may take).
  auto with_unknown = types;
  auto unknown = std::make_shared<voxel::VoxelDefinition>();
  unknown->name = "NoSuchBlock";
  // Added to a copy, so the table that reads the record back has no such name.
  const std::uint16_t unknown_index = with_unknown.Add(unknown);
  voxel::Chunk with_unknown_cell = SampleChunk(with_unknown);
  with_unknown_cell.EditVoxel(0, [&](voxel::Voxel& v) {
    v.typeIndex = unknown_index;
    v.hasContent = 1;
  });
  // The plain text is five bytes, as long as a header, so it is the letters that give it away.
  return {
      {"a newer format", newer, "format version 3 is not 1 or 2"},
      {"a truncated blob", truncated, "compressed data is damaged"},
      {"bad zstd data", bad_zstd, "compressed data is damaged"},
      {"a payload too short", Row(short_payload), "data ends early"},
      {"a payload too long", Row(long_payload), "unexpected data after the chunk"},
      {"not a chunk at all", Blob{'h', 'e', 'l', 'l', 'o'}, "not a chunk record"},
      {"a type this build does not know", voxel::EncodeChunk(with_unknown_cell, with_unknown),
       "unknown voxel type 'NoSuchBlock'"},
  };
}

// Row k of the table is stored at chunk (k - 3, 0, 1): around the start
// screen's camera, in chunks the world generates.
voxel::ChunkCoord CoordOf(int k) { return voxel::ChunkCoord(k - 3, 0, 1); }

// Returns all matching rows instead of the first, so that a record kept twice shows up as a size
// of 2.
std::vector<std::pair<Blob, std::string>> KeptAside(engine::Database& db, voxel::ChunkCoord c) {
  std::vector<std::pair<Blob, std::string>> out;
  engine::Database::Statement q(db,
                                "SELECT data, reason FROM voxel_chunks_unreadable WHERE save = 'world' AND"
                                " x = ? AND y = ? AND z = ?");
  q.Bind(1, std::int64_t{c.x}).Bind(2, std::int64_t{c.y}).Bind(3, std::int64_t{c.z});
  while (q.Step()) out.emplace_back(q.Blob(0), q.Text(1));
  return out;
}

class DamagedWorldBoot : public BootFixture {};

TEST_F(DamagedWorldBoot, EachDamagedRowIsNamedByChunkAndReasonAndTheWorldStarts) {
  const auto rows = DamagedRows();
  {
    // The inner scope closes this connection before the game opens the same file.
    engine::SqliteStorage db(data_->str() + "/tombeck.db");
    voxel::ChunkStore store(db, "world");
    // Raw bytes go in without the encoder. Row 0 lands at chunk (-3, 0, 1) and row 6 at (3, 0, 1).
    for (std::size_t k = 0; k < rows.size(); ++k) store.WriteRaw(CoordOf(static_cast<int>(k)), rows[k].blob, 7);
  }
  ASSERT_TRUE(Launch(true)) << "the start screen with its world";
  const auto errors = Errors();
  // Together with the count of one line per row below, this rules out any further error in the
  // log.
  EXPECT_EQ(errors.size(), rows.size());
  for (std::size_t k = 0; k < rows.size(); ++k) {
    SCOPED_TRACE(rows[k].what);
    const voxel::ChunkCoord c = CoordOf(static_cast<int>(k));
    // For row 0 this reads: chunk (-3, 0, 1) is unreadable (format version 3 is not 1 or 2).
    const std::string chunk = "chunk (" + std::to_string(c.x) + ", 0, 1) is unreadable (" + rows[k].reason + ")";
    int lines = 0;
    for (const auto& e : errors) lines += e.find(chunk) != std::string::npos;
    EXPECT_EQ(lines, 1) << chunk;
  }
  Quit();

  engine::SqliteStorage db(data_->str() + "/tombeck.db");
  voxel::ChunkStore store(db, "world");
  // The callback does nothing, since only the effect of loading on the table of kept rows matters
  // here.
  store.Load(voxel::VoxelDefinitions::WithDefaults(), [](auto, const auto&, auto) {});  // met a second time
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const auto kept = KeptAside(db.database(), CoordOf(static_cast<int>(k)));
    // Stops the test on a wrong count, because the next lines read the first element.
    ASSERT_EQ(kept.size(), 1u) << rows[k].what << ": kept once, however often it is met";
    EXPECT_EQ(kept[0].first, rows[k].blob) << rows[k].what;
    EXPECT_EQ(kept[0].second, rows[k].reason) << rows[k].what;
  }
  EXPECT_EQ(store.RowCount(), static_cast<int>(rows.size())) << "the rows themselves stay where they were";
}

class DamagedWorldSave : public SaveFixture {};

TEST_F(DamagedWorldSave, ARowOfANewerFormatOutlivesTheChunkSavedInItsPlace) {
  const DamagedRow newer = DamagedRows()[0];
  Restart();
  Quit();
  {
    engine::SqliteStorage db(dir_->str() + "/tombeck.db");
    // The temporary store and its connection are both gone before the game starts again. The row
    // sits at the chunk the tap will change, so the save has to write over it.
    voxel::ChunkStore(db, "world").WriteRaw(voxel::ChunkCoord(0, 0, 0), newer.blob, 7);
  }
  Restart();
  Tap(0);  // chunk (0, 0, 0), regenerated from the terrain, changes and is saved
  Quit();

  engine::SqliteStorage db(dir_->str() + "/tombeck.db");
  const auto kept = KeptAside(db.database(), voxel::ChunkCoord(0, 0, 0));
  ASSERT_EQ(kept.size(), 1u);
  // The old bytes must be whole in the side table, while the restart below reads the new chunk
  // from the ordinary one.
  EXPECT_EQ(kept[0].first, newer.blob);
  Restart();
  EXPECT_TRUE(HasBlock(0)) << "the world holds what was built over it";
}

}  // namespace
}  // namespace hardening
