/*
 * Checks that values written through the static PlayerPrefs calls outlive the engine that wrote
 * them, that a companion writer succeeds or rolls back together with the value it accompanies, and
 * that listeners hear of each write. Every test builds its own Engine, and the static calls reach
 * the store through it. The first two tests use an SQLite store in a temporary folder, one has no
 * store, and the last two install a MemoryStorage with UseStorage before asking for the store.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "engine/storage/memory_storage.h"
#include "platform/desktop/desktop_backends.h"
#include "platform/desktop/sqlite_storage.h"
#include "support/temp_dir.h"

namespace {

TEST(PlayerPrefsTest, ValuesByKindSurviveAReopen) {
  testsupport::TempDir dir;
  {
    // The inner scope destroys this engine before a second one opens the same folder, so the reads
    // further down can only see what was really stored.
    engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
    engine::PlayerPrefs::SetString("s", "héllo \"quoted\"");
    engine::PlayerPrefs::SetInt("i", -42);
    engine::PlayerPrefs::SetFloat("f", 0.1f);
    engine::PlayerPrefs::SetString("gone", "x");
    engine::PlayerPrefs::DeleteKey("gone");
  }
  engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
  EXPECT_EQ(engine::PlayerPrefs::GetString("s"), "héllo \"quoted\"");
  EXPECT_EQ(engine::PlayerPrefs::GetInt("i"), -42);
  EXPECT_FLOAT_EQ(engine::PlayerPrefs::GetFloat("f"), 0.1f);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey("gone"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("i", "fallback"), "fallback") << "a value of another kind reads as absent";
  EXPECT_EQ(engine::PlayerPrefs::GetInt("missing", 7), 7);
}

TEST(PlayerPrefsTest, CompanionWriterSharesTheTransaction) {
  testsupport::TempDir dir;
  engine::Engine engine(platform::DesktopEngineOptions(dir.str()));
  auto& store = engine::PlayerPrefs::Store();
  engine::SqliteDatabaseOf(store.storage()).Exec("CREATE TABLE side (v INTEGER)");
  bool fail = false;
  // `fail` is captured by reference, so setting it later changes what the registered writer does.
  // The insert comes before the throw on purpose: the failing call has then already added a row
  // that the rollback has to remove.
  store.AddCompanionWriter([&](engine::Storage& storage) {
    engine::SqliteDatabaseOf(storage).Exec("INSERT INTO side VALUES (1)");
    if (fail) throw engine::StorageError("disk full");
  });
  store.SetString("k", "first");
  fail = true;
  EXPECT_THROW(store.SetString("k", "second"), engine::StorageError);
  EXPECT_EQ(store.GetString("k"), "first") << "a failed companion rolls the value back";
  // Two writes ran the companion twice, but the second insert was rolled back, so one row is left.
  // A count of 2 would mean the companion wrote outside the value's transaction.
  engine::Database::Statement count(engine::SqliteDatabaseOf(store.storage()), "SELECT COUNT(*) FROM side");
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(count.Int(0), 1);
}

TEST(PlayerPrefsTest, NoDataFolderIsAClearError) {
  // An engine without options or UseStorage can be built; the error comes with the first access to
  // a value.
  engine::Engine engine;
  try {
    engine::PlayerPrefs::GetString("x");
    FAIL() << "expected an error";
  } catch (const engine::StorageError& e) {
    EXPECT_NE(std::string(e.what()).find("no data folder"), std::string::npos);
  }
}

}  // namespace

// A host's own store (the browser's) carries the same guarantee as the file.
TEST(PlayerPrefsTest, AHostsStoreRollsBackAFailedCompanionToo) {
  engine::Engine engine;
  engine.UseStorage(std::make_unique<engine::MemoryStorage>());
  auto& store = engine::PlayerPrefs::Store();
  bool fail = false;
  store.AddCompanionWriter([&](engine::Storage& storage) {
    // The failing call puts 2 before it throws, so reading 1 at the end shows that the companion's
    // own row was undone too.
    storage.PutPref("companion", {engine::PrefKind::Int, fail ? 2 : 1, 0, {}});
    if (fail) throw engine::StorageError("disk full");
  });
  engine::PlayerPrefs::SetString("k", "first");
  fail = true;
  EXPECT_THROW(engine::PlayerPrefs::SetString("k", "second"), engine::StorageError);
  EXPECT_EQ(engine::PlayerPrefs::GetString("k"), "first");
  EXPECT_EQ(engine.storage().GetPref("companion")->i, 1);
}

// Readers that keep a value hear of every key written, also when the write
// failed or an outer transaction took it back (the store then holds the old
// value), and of a new or closed store with an empty key.
TEST(PlayerPrefsTest, EveryWriteIsAnnouncedWithItsKey) {
  engine::Engine engine;
  std::vector<std::string> heard;
  // The listener is added before UseStorage, otherwise the empty key that announces the new store
  // would be missed.
  engine.prefsChanged().Add([&](const std::string& key) { heard.push_back(key); });
  engine.UseStorage(std::make_unique<engine::MemoryStorage>());
  auto& store = engine::PlayerPrefs::Store();
  bool fail = false;
  store.AddCompanionWriter([&](engine::Storage&) {
    if (fail) throw engine::StorageError("disk full");
  });
  store.SetInt("a", 1);
  fail = true;
  EXPECT_THROW(store.SetFloat("b", 2), engine::StorageError);
  fail = false;
  store.Flush();  // the value kept since is written now
  store.DeleteKey("a");
  store.CopyRow("b", "c");
  {
    // `outer` is never committed, so it rolls back at the end of its scope.
    // EndOuterTransaction(false) then tells the store about it, which announces "d" a second time.
    engine::StorageTransaction outer(store.storage());
    store.SetString("d", "x");
  }
  store.EndOuterTransaction(false);
  EXPECT_FALSE(store.HasKey("d"));
  engine.CloseStore();
  // In order: store installed, SetInt, the failed SetFloat, Flush writing "b" again, DeleteKey,
  // CopyRow naming its target "c" only, SetString, the outer rollback, store closed.
  EXPECT_EQ(heard, (std::vector<std::string>{"", "a", "b", "b", "a", "c", "d", "d", ""}));
}
