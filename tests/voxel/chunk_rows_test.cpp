// The chunk rows every store keeps beside its preferences, run against each
// back-end: the desktop's SQLite tables and the rows kept in memory (the
// browser's store). Their writes share the store's transactions.
#include "voxel/chunk_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/storage/memory_storage.h"
#include "platform/desktop/sqlite_storage.h"
#include "support/temp_dir.h"
#include "voxel/memory_chunk_rows.h"

namespace voxel {
namespace {

using engine::PrefKind;
using engine::StorageError;
using engine::StorageTransaction;

// One store to run the contract against. The name becomes the suffix of the test name, so it must
// keep to letters, digits and underscores.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<engine::Storage>(const testsupport::TempDir&)> open;
};

const Backend kBackends[] = {
    {"sqlite",
     [](const testsupport::TempDir& dir) { return std::make_unique<engine::SqliteStorage>(dir.str() + "/t.db"); }},
    {"memory",
     [](const testsupport::TempDir&) {
       auto store = std::make_unique<engine::MemoryStorage>();
       // Chunk rows have to be added to a memory store; on a bare one ChunkRowsOf throws, as the
       // last test shows.
       MemoryChunkRows::AddTo(*store);
       return store;
     }},
};

class ChunkRowsContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    store = GetParam().open(dir);
    rows = &ChunkRowsOf(*store);
    rows->PrepareChunks();
  }
  // The three data bytes all equal fill, so a test can tell which version of a row it got back.
  static ChunkRow Row(int x, int y, int z, std::uint64_t revision, std::uint8_t fill = 1) {
    return {{x, y, z}, revision, std::vector<std::uint8_t>(3, fill)};
  }
  // Keeps the order in which the rows are visited, so comparing the result checks order as well as
  // content.
  std::vector<ChunkKey> Keys(const std::string& save) const {
    std::vector<ChunkKey> out;
    rows->ForEachChunk(save, [&](ChunkRow& row) { out.push_back(row.at); });
    return out;
  }
  std::string Doc() const {
    auto v = store->GetPref("doc");
    return v ? v->text : "<none>";
  }

  // Declared before the store, so it is destroyed after it: the database is closed before its
  // directory object goes.
  testsupport::TempDir dir;
  std::unique_ptr<engine::Storage> store;
  // Points into the store, which owns it.
  ChunkRows* rows = nullptr;
};

// A chunk written with the document lands with it or not at all.
TEST_P(ChunkRowsContract, RowsCommitAndRollBackWithThePreferencesOfTheirTransaction) {
  struct Case {
    const char* name;
    bool innerCommits, outerCommits;
    bool stored;
  };
  const Case cases[] = {
      {"both commit", true, true, true},
      {"inner commits, outer rolls back", true, false, false},
      {"inner rolls back, outer commits", false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // A transaction that leaves its scope without Commit rolls back. The nested scopes end the
      // inner one before the outer one decides.
      StorageTransaction outer(*store);
      {
        StorageTransaction inner(*store);
        store->PutPref("doc", {PrefKind::String, 0, 0, "new"});
        rows->PutChunk("w", Row(1, 2, 3, 9));
        EXPECT_EQ(rows->ChunkRevision("w", {1, 2, 3}), 9u) << "a transaction reads its own rows";
        if (c.innerCommits) inner.Commit();
      }
      if (c.outerCommits && c.innerCommits) outer.Commit();
      // An inner rollback spoils the whole transaction, so the outer Commit must throw instead of
      // storing a part. When only the inner one commits, neither branch runs and the outer one
      // rolls back on leaving its scope.
      if (c.outerCommits && !c.innerCommits) {
        EXPECT_THROW(outer.Commit(), StorageError);
      }
    }
    EXPECT_EQ(rows->ChunkRevision("w", {1, 2, 3}).has_value(), c.stored);
    EXPECT_EQ(Doc(), c.stored ? "new" : "<none>");
    // The cases share one store, so each must leave it without the row and the document.
    rows->DeleteChunks("w");
    store->DeletePref("doc");
  }
}

TEST_P(ChunkRowsContract, ARollbackRestoresWhatWasReplacedAndDeleted) {
  rows->PutChunk("w", Row(0, 0, 0, 4, 7));
  rows->PutChunk("w", Row(1, 0, 0, 5));
  {
    StorageTransaction tx(*store);
    // This row is replaced and then deleted in one transaction. The rollback must go back to
    // revision 4 with fill 7, not to the intermediate revision 6 with fill 8.
    rows->PutChunk("w", Row(0, 0, 0, 6, 8));
    rows->DeleteChunks("w");
    rows->PutChunk("w", Row(2, 0, 0, 1));
    EXPECT_EQ(Keys("w"), (std::vector<ChunkKey>{{2, 0, 0}}));
  }
  EXPECT_EQ(Keys("w"), (std::vector<ChunkKey>{{0, 0, 0}, {1, 0, 0}}));
  std::vector<std::uint8_t> data;
  rows->ForEachChunk("w", [&](ChunkRow& row) {
    if (row.at == ChunkKey{0, 0, 0}) data = row.data;
  });
  EXPECT_EQ(data, std::vector<std::uint8_t>(3, 7));
  EXPECT_EQ(rows->ChunkRevision("w", {0, 0, 0}), 4u);
}

TEST_P(ChunkRowsContract, RowsAreReadBySaveInLayerOrder) {
  rows->PutChunk("w", Row(5, 1, 0, 3));
  rows->PutChunk("w", Row(-1, 0, 2, 1));
  rows->PutChunk("w", Row(3, 0, 2, 2));
  rows->PutChunk("w", Row(0, 0, -4, 8));
  rows->PutChunk("other", Row(0, -9, 0, 30));
  rows->PutChunk("w", Row(3, 0, 2, 6));  // replaces
  // Ordered by y, then z, then x, with negative values first: z = -4 precedes z = 2, and the row
  // at y = 1 comes last despite being written first.
  EXPECT_EQ(Keys("w"), (std::vector<ChunkKey>{{0, 0, -4}, {-1, 0, 2}, {3, 0, 2}, {5, 1, 0}}));
  EXPECT_EQ(rows->ChunkRevision("w", {3, 0, 2}), 6u);
  EXPECT_FALSE(rows->ChunkRevision("w", {0, -9, 0}));
  // The highest revision in "w" is 8; the 30 belongs to the other save.
  EXPECT_EQ(rows->MaxChunkRevision(), 30u) << "over every save";
  rows->DeleteChunks("other");
  EXPECT_TRUE(Keys("other").empty());
  EXPECT_EQ(Keys("w").size(), 4u);
}

TEST_P(ChunkRowsContract, AnUnreadableRowIsKeptAsideOncePerContent) {
  rows->KeepChunkAside("w", Row(1, 1, 1, 3, 0xAA), "bad magic");
  rows->KeepChunkAside("w", Row(1, 1, 1, 3, 0xAA), "bad magic");
  // Same key and revision as before but different bytes, so it is kept as a second entry, while
  // the exact repeat above adds none.
  rows->KeepChunkAside("w", Row(1, 1, 1, 3, 0xBB), "truncated");
  rows->KeepChunkAside("other", Row(1, 1, 1, 3, 0xAA), "bad magic");
  const auto kept = rows->ChunksKeptAside("w", {1, 1, 1});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].first.data, std::vector<std::uint8_t>(3, 0xAA));
  EXPECT_EQ(kept[0].second, "bad magic");
  EXPECT_EQ(kept[1].second, "truncated");
  EXPECT_TRUE(rows->ChunksKeptAside("w", {0, 0, 0}).empty());
}

INSTANTIATE_TEST_SUITE_P(Backends, ChunkRowsContract, ::testing::ValuesIn(kBackends),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ChunkRowsOf, AStoreThatKeepsNoneIsNamed) {
  engine::MemoryStorage plain("the bare store");
  try {
    ChunkRowsOf(plain);
    // Reached only if the call above returns instead of throwing.
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("the bare store"), std::string::npos) << e.what();
  }
}

}  // namespace
}  // namespace voxel
