// The rules every store keeps, run against each back-end: the desktop's
// SQLite file and the in-memory store under the browser's.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/storage/memory_storage.h"
#include "engine/storage/sqlite_storage.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

struct Backend {
  const char* name;
  std::function<std::unique_ptr<Storage>(const testsupport::TempDir&)> open;
};

const Backend kBackends[] = {
    {"sqlite", [](const testsupport::TempDir& dir) { return std::make_unique<SqliteStorage>(dir.str() + "/t.db"); }},
    {"memory", [](const testsupport::TempDir&) { return std::make_unique<MemoryStorage>(); }},
};

class StorageContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override {
    store = GetParam().open(dir);
    store->PrepareChunks();
  }
  static PrefValue Text(std::string s) { return {PrefKind::String, 0, 0, std::move(s)}; }
  std::string TextOf(const std::string& key) const {
    auto v = store->GetPref(key);
    return v ? v->text : "<none>";
  }
  static ChunkRow Row(int x, int y, int z, std::uint64_t revision, std::uint8_t fill = 1) {
    return {{x, y, z}, revision, std::vector<std::uint8_t>(3, fill)};
  }
  std::vector<ChunkKey> Keys(const std::string& save) const {
    std::vector<ChunkKey> out;
    store->ForEachChunk(save, [&](ChunkRow& row) { out.push_back(row.at); });
    return out;
  }

  testsupport::TempDir dir;
  std::unique_ptr<Storage> store;
};

TEST_P(StorageContract, ValuesKeepTheirKindAndKeysListSorted) {
  store->PutPref("b", {PrefKind::Int, -42, 0, {}});
  store->PutPref("a", {PrefKind::Float, 0, 2.5, {}});
  store->PutPref("c", Text(std::string("with\0nul", 8)));
  auto b = store->GetPref("b");
  ASSERT_TRUE(b);
  EXPECT_EQ(b->kind, PrefKind::Int);
  EXPECT_EQ(b->i, -42);
  auto a = store->GetPref("a");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->kind, PrefKind::Float);
  EXPECT_DOUBLE_EQ(a->f, 2.5);
  EXPECT_EQ(TextOf("c"), std::string("with\0nul", 8));
  EXPECT_EQ(store->PrefKeys(), (std::vector<std::string>{"a", "b", "c"}));
  store->DeletePref("b");
  EXPECT_FALSE(store->GetPref("b"));
}

TEST_P(StorageContract, KindsAreToldAsStoredAndACopyKeepsTheRowWhole) {
  store->PutPref("t", Text(std::string("x\0y", 3)));
  store->PutPref("i", {PrefKind::Int, 7, 7, "7"});
  store->PutPref("f", {PrefKind::Float, 0, 0.25, {}});
  EXPECT_EQ(store->PrefKindOf("t"), "text");
  EXPECT_EQ(store->PrefKindOf("i"), "int");
  EXPECT_EQ(store->PrefKindOf("f"), "float");
  EXPECT_EQ(store->PrefKindOf("none"), "");
  store->CopyPref("t", "t2");
  store->CopyPref("i", "i2");
  EXPECT_EQ(TextOf("t2"), std::string("x\0y", 3));
  EXPECT_EQ(store->PrefKindOf("i2"), "int");
  EXPECT_EQ(store->GetPref("i2")->i, 7);
  EXPECT_THROW(store->CopyPref("none", "n2"), StorageError);
  EXPECT_FALSE(store->GetPref("n2"));
}

// Each case: what the inner and outer levels do with a write made at the inner level.
struct Nesting {
  const char* name;
  bool innerCommits, outerCommits;
  const char* stored;
};

// An inner level that rolls back (its part of a save failed) spoils the outer
// one: committing the rest would store a save without the part that failed.
TEST_P(StorageContract, OnlyTheOutermostTransactionCommitsAndAnInnerRollbackSpoilsIt) {
  const Nesting cases[] = {
      {"both commit", true, true, "new"},
      {"inner commits, outer rolls back", true, false, "old"},
      {"inner rolls back, outer commits", false, true, "old"},
      {"both roll back", false, false, "old"},
  };
  for (const Nesting& c : cases) {
    SCOPED_TRACE(c.name);
    store->PutPref("k", Text("old"));
    {
      StorageTransaction outer(*store);
      {
        StorageTransaction inner(*store);
        store->PutPref("k", Text("new"));
        store->PutChunk("w", Row(1, 2, 3, 9));
        EXPECT_EQ(TextOf("k"), "new") << "a transaction reads its own writes";
        if (c.innerCommits) inner.Commit();
      }
      EXPECT_TRUE(store->InTransaction());
      if (c.outerCommits && c.innerCommits) outer.Commit();
      if (c.outerCommits && !c.innerCommits) {
        EXPECT_THROW(outer.Commit(), StorageError);
      }
    }
    EXPECT_FALSE(store->InTransaction());
    EXPECT_EQ(TextOf("k"), c.stored);
    EXPECT_EQ(store->ChunkRevision("w", {1, 2, 3}).has_value(), std::string(c.stored) == "new");
    store->DeleteChunks("w");
  }
}

TEST_P(StorageContract, ARollbackRestoresWhatWasReplacedAndDeleted) {
  store->PutPref("kept", Text("before"));
  store->PutPref("gone", Text("still here"));
  store->PutChunk("w", Row(0, 0, 0, 4, 7));
  store->PutChunk("w", Row(1, 0, 0, 5));
  {
    StorageTransaction tx(*store);
    store->PutPref("kept", Text("after"));
    store->DeletePref("gone");
    store->PutPref("added", Text("x"));
    store->PutChunk("w", Row(0, 0, 0, 6, 8));
    store->DeleteChunks("w");
    store->PutChunk("w", Row(2, 0, 0, 1));
    EXPECT_EQ(Keys("w"), (std::vector<ChunkKey>{{2, 0, 0}}));
  }
  EXPECT_EQ(TextOf("kept"), "before");
  EXPECT_EQ(TextOf("gone"), "still here");
  EXPECT_FALSE(store->GetPref("added"));
  EXPECT_EQ(Keys("w"), (std::vector<ChunkKey>{{0, 0, 0}, {1, 0, 0}}));
  std::vector<std::uint8_t> data;
  store->ForEachChunk("w", [&](ChunkRow& row) {
    if (row.at == ChunkKey{0, 0, 0}) data = row.data;
  });
  EXPECT_EQ(data, std::vector<std::uint8_t>(3, 7));
  EXPECT_EQ(store->ChunkRevision("w", {0, 0, 0}), 4u);
}

TEST_P(StorageContract, ChunkRowsAreReadBySaveInLayerOrder) {
  store->PutChunk("w", Row(5, 1, 0, 3));
  store->PutChunk("w", Row(-1, 0, 2, 1));
  store->PutChunk("w", Row(3, 0, 2, 2));
  store->PutChunk("w", Row(0, 0, -4, 8));
  store->PutChunk("other", Row(0, -9, 0, 30));
  store->PutChunk("w", Row(3, 0, 2, 6));  // replaces
  EXPECT_EQ(Keys("w"), (std::vector<ChunkKey>{{0, 0, -4}, {-1, 0, 2}, {3, 0, 2}, {5, 1, 0}}));
  EXPECT_EQ(store->ChunkRevision("w", {3, 0, 2}), 6u);
  EXPECT_FALSE(store->ChunkRevision("w", {0, -9, 0}));
  EXPECT_EQ(store->MaxChunkRevision(), 30u) << "over every save";
  store->DeleteChunks("other");
  EXPECT_TRUE(Keys("other").empty());
  EXPECT_EQ(Keys("w").size(), 4u);
}

TEST_P(StorageContract, AnUnreadableRowIsKeptAsideOncePerContent) {
  store->KeepChunkAside("w", Row(1, 1, 1, 3, 0xAA), "bad magic");
  store->KeepChunkAside("w", Row(1, 1, 1, 3, 0xAA), "bad magic");
  store->KeepChunkAside("w", Row(1, 1, 1, 3, 0xBB), "truncated");
  store->KeepChunkAside("other", Row(1, 1, 1, 3, 0xAA), "bad magic");
  const auto kept = store->ChunksKeptAside("w", {1, 1, 1});
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].first.data, std::vector<std::uint8_t>(3, 0xAA));
  EXPECT_EQ(kept[0].second, "bad magic");
  EXPECT_EQ(kept[1].second, "truncated");
  EXPECT_TRUE(store->ChunksKeptAside("w", {0, 0, 0}).empty());
}

TEST_P(StorageContract, ACommitWithoutATransactionIsAnErrorNamingTheStore) {
  try {
    store->Commit();
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(store->Describe()), std::string::npos) << e.what();
  }
}

INSTANTIATE_TEST_SUITE_P(Backends, StorageContract, ::testing::ValuesIn(kBackends),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The browser's store hands each committed transaction to the page; one the
// page refuses must not be published.
class JournalledStore : public MemoryStorage {
 public:
  bool refuse = false;
  std::vector<std::vector<Change>> commits;

 protected:
  void OnCommit(const std::vector<Change>& changes) override {
    if (refuse) throw StorageError("page refused the transaction");
    commits.push_back(changes);
  }
};

TEST(MemoryStorage, EachOutermostCommitHandsOverItsChangesInOrderAndARefusalPublishesNothing) {
  JournalledStore store;
  store.PutPref("a", {PrefKind::String, 0, 0, "1"});
  {
    StorageTransaction outer(store);
    store.PutPref("doc", {PrefKind::String, 0, 0, "2"});
    {
      StorageTransaction inner(store);
      store.PutChunk("w", {{0, 0, 0}, 1, {9}});
      inner.Commit();
    }
    EXPECT_EQ(store.commits.size(), 1u) << "an inner commit hands nothing over";
    outer.Commit();
  }
  ASSERT_EQ(store.commits.size(), 2u);
  ASSERT_EQ(store.commits[1].size(), 2u);
  EXPECT_EQ(store.commits[1][0].what, MemoryStorage::Change::What::PutPref);
  EXPECT_EQ(store.commits[1][1].what, MemoryStorage::Change::What::PutChunk);

  store.refuse = true;
  {
    StorageTransaction tx(store);
    store.PutPref("doc", {PrefKind::String, 0, 0, "3"});
    EXPECT_THROW(tx.Commit(), StorageError);
  }
  EXPECT_THROW(store.PutPref("a", {PrefKind::String, 0, 0, "4"}), StorageError);
  EXPECT_EQ(store.GetPref("doc")->text, "2");
  EXPECT_EQ(store.GetPref("a")->text, "1");
  EXPECT_FALSE(store.InTransaction());
}

}  // namespace
}  // namespace engine
