// The rules every store keeps, run against each back-end: the desktop's
// SQLite file and the in-memory store under the browser's (the chunk rows they
// keep beside: tests/voxel/chunk_rows_test.cpp).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/storage/memory_storage.h"
#include "platform/desktop/sqlite_storage.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

// One store implementation under test: `name` becomes the suffix of the test's name, and `open`
// makes an empty store, using the given folder if it needs one.
struct Backend {
  const char* name;
  std::function<std::unique_ptr<Storage>(const testsupport::TempDir&)> open;
};

const Backend kBackends[] = {
    {"sqlite", [](const testsupport::TempDir& dir) { return std::make_unique<SqliteStorage>(dir.str() + "/t.db"); }},
    {"memory", [](const testsupport::TempDir&) { return std::make_unique<MemoryStorage>(); }},
};

// Every TEST_P below runs once for each entry of kBackends, with a new folder and a new store each
// time, so no test sees another's rows.
class StorageContract : public ::testing::TestWithParam<Backend> {
 protected:
  void SetUp() override { store = GetParam().open(dir); }
  static PrefValue Text(std::string s) { return {PrefKind::String, 0, 0, std::move(s)}; }
  std::string TextOf(const std::string& key) const {
    auto v = store->GetPref(key);
    return v ? v->text : "<none>";
  }

  // Declared before `store` so that it is destroyed after it: the SQLite file is closed while its
  // folder object still exists.
  testsupport::TempDir dir;
  std::unique_ptr<Storage> store;
};

TEST_P(StorageContract, ValuesKeepTheirKindAndKeysListSorted) {
  store->PutPref("b", {PrefKind::Int, -42, 0, {}});
  store->PutPref("a", {PrefKind::Float, 0, 2.5, {}});
  // The length is given (4 + 1 + 3 = 8) because a string built from the bare literal would stop at
  // the zero byte, and the check would then pass for a store that cuts texts there.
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
  // The keys went in as b, a, c, so this order can't come from insertion.
  EXPECT_EQ(store->PrefKeys(), (std::vector<std::string>{"a", "b", "c"}));
  store->DeletePref("b");
  EXPECT_FALSE(store->GetPref("b"));
}

TEST_P(StorageContract, KindsAreToldAsStoredAndACopyKeepsTheRowWhole) {
  store->PutPref("t", Text(std::string("x\0y", 3)));
  // The number and text fields are filled as well, so the kind has to come from the stored kind
  // and not from whichever field holds something.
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
  // Copying a missing key has to fail without leaving a target row behind.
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
  // The third case is the telling one: the outer level wants to commit, but the inner rollback
  // already decided that "old" stays.
  const Nesting cases[] = {
      {"both commit", true, true, "new"},
      {"inner commits, outer rolls back", true, false, "old"},
      {"inner rolls back, outer commits", false, true, "old"},
      {"both roll back", false, false, "old"},
  };
  for (const Nesting& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from "old" again, since the first one leaves "new" behind. This write is
    // outside any transaction and takes effect at once.
    store->PutPref("k", Text("old"));
    {
      StorageTransaction outer(*store);
      {
        // Without a Commit call, `inner` rolls back when its scope closes, before the outer level
        // decides anything.
        StorageTransaction inner(*store);
        store->PutPref("k", Text("new"));
        EXPECT_EQ(TextOf("k"), "new") << "a transaction reads its own writes";
        if (c.innerCommits) inner.Commit();
      }
      // Ending the inner level either way leaves the outer one open, even when it can no longer
      // commit.
      EXPECT_TRUE(store->InTransaction());
      // When outerCommits is false neither branch runs, and the destructor of `outer` does the
      // rollback.
      if (c.outerCommits && c.innerCommits) outer.Commit();
      if (c.outerCommits && !c.innerCommits) {
        EXPECT_THROW(outer.Commit(), StorageError);
      }
    }
    EXPECT_FALSE(store->InTransaction());
    EXPECT_EQ(TextOf("k"), c.stored);
  }
}

TEST_P(StorageContract, ARollbackRestoresWhatWasReplacedAndDeleted) {
  store->PutPref("kept", Text("before"));
  store->PutPref("gone", Text("still here"));
  {
    // Never committed, so leaving the scope undoes one of each change: a replaced value, a deleted
    // row and an added row.
    StorageTransaction tx(*store);
    store->PutPref("kept", Text("after"));
    store->DeletePref("gone");
    store->PutPref("added", Text("x"));
  }
  EXPECT_EQ(TextOf("kept"), "before");
  EXPECT_EQ(TextOf("gone"), "still here");
  EXPECT_FALSE(store->GetPref("added"));
}

TEST_P(StorageContract, ACommitWithoutATransactionIsAnErrorNamingTheStore) {
  // A try block instead of EXPECT_THROW, because the message has to be inspected for the store's
  // own description.
  try {
    store->Commit();
    FAIL() << "no error";
  } catch (const StorageError& e) {
    EXPECT_NE(std::string(e.what()).find(store->Describe()), std::string::npos) << e.what();
  }
}

// The generator replaces the default numeric suffix. GoogleTest accepts only letters, digits and
// underscores there, and the names must differ, which binds the `name` of any new back-end.
INSTANTIATE_TEST_SUITE_P(Backends, StorageContract, ::testing::ValuesIn(kBackends),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// The browser's store hands each committed transaction to the page; one the
// page refuses must not be published.
class JournalledStore : public MemoryStorage {
 public:
  // A part's change, as the chunk rows make theirs.
  struct Note : PartChange {
    explicit Note(int n) : number(n) {}
    int number;
  };

  bool refuse = false;
  // One entry for each accepted commit, holding that transaction's changes in the order they were
  // made.
  std::vector<std::vector<Change>> commits;

 protected:
  // Throwing here is how a commit is refused; the store then has to take the whole transaction
  // back. A refused transaction isn't recorded.
  void OnCommit(const std::vector<Change>& changes) override {
    if (refuse) throw StorageError("page refused the transaction");
    commits.push_back(changes);
  }
};

TEST(MemoryStorage, EachOutermostCommitHandsOverItsChangesInOrderAndARefusalPublishesNothing) {
  JournalledStore store;
  // A write outside a transaction is a commit of its own, so `commits` already has one entry
  // before `outer` opens.
  store.PutPref("a", {PrefKind::String, 0, 0, "1"});
  {
    StorageTransaction outer(store);
    store.PutPref("doc", {PrefKind::String, 0, 0, "2"});
    {
      StorageTransaction inner(store);
      store.WritePart(
          std::make_shared<JournalledStore::Note>(9), [] {}, [] {});
      inner.Commit();
    }
    EXPECT_EQ(store.commits.size(), 1u) << "an inner commit hands nothing over";
    outer.Commit();
  }
  ASSERT_EQ(store.commits.size(), 2u);
  ASSERT_EQ(store.commits[1].size(), 2u);
  EXPECT_EQ(store.commits[1][0].what, MemoryStorage::Change::What::PutPref);
  EXPECT_EQ(store.commits[1][1].what, MemoryStorage::Change::What::Part);
  // A cast to a reference throws if the part is of another type, so a wrong part fails the test
  // instead of being misread.
  EXPECT_EQ(dynamic_cast<const JournalledStore::Note&>(*store.commits[1][1].part).number, 9);

  store.refuse = true;
  bool undone = false;
  {
    StorageTransaction tx(store);
    store.PutPref("doc", {PrefKind::String, 0, 0, "3"});
    // The last callable is the undo, which the refused commit has to run. The flag is checked
    // after the scope, once the transaction object is gone as well.
    store.WritePart(
        std::make_shared<JournalledStore::Note>(10), [] {}, [&] { undone = true; });
    EXPECT_THROW(tx.Commit(), StorageError);
  }
  EXPECT_TRUE(undone) << "a part's change is taken back with the rest";
  // A single write passes through OnCommit too, so it is refused in the same way and "a" keeps its
  // "1".
  EXPECT_THROW(store.PutPref("a", {PrefKind::String, 0, 0, "4"}), StorageError);
  EXPECT_EQ(store.GetPref("doc")->text, "2");
  EXPECT_EQ(store.GetPref("a")->text, "1");
  EXPECT_FALSE(store.InTransaction());
}

}  // namespace
}  // namespace engine
