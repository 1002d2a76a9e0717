// How the save file is opened: the page size a file gets or keeps, the
// journal and sync settings every connection runs under, and a WAL that does
// not keep the size of the largest transaction it ever held.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "engine/player_prefs.h"
#include "platform/desktop/database.h"
#include "platform/desktop/sqlite_storage.h"
#include "support/temp_dir.h"

namespace {

std::int64_t Pragma(engine::Database& db, const std::string& name) {
  engine::Database::Statement st(db, "PRAGMA " + name);
  EXPECT_TRUE(st.Step()) << name;
  return st.Int(0);
}

std::string PragmaText(engine::Database& db, const std::string& name) {
  engine::Database::Statement st(db, "PRAGMA " + name);
  EXPECT_TRUE(st.Step()) << name;
  return st.Text(0);
}

// A save file as an earlier build left it: its own page size, WAL journal and
// a preference in the prefs table.
void MakeOldFile(const std::string& path, int pageSize) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  const std::string sql = "PRAGMA page_size=" + std::to_string(pageSize) +
                          "; PRAGMA journal_mode=WAL;"
                          " CREATE TABLE prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value);"
                          " INSERT INTO prefs VALUES ('player', 2, '" +
                          std::string(30000, 'p') + "');";
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  const std::string why = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << why;
}

TEST(DatabaseSettingsTest, PageSizeOfANewFileAndOfAnExistingOne) {
  struct Case {
    const char* what;
    int madeWith;  // 0: no file before the game opens it
    std::int64_t expected;
  };
  const Case cases[] = {
      {"a new file gets 4 KiB pages", 0, 4096},
      {"a file made with 4 KiB pages keeps them", 4096, 4096},
      {"a file made with 64 KiB pages keeps them", 65536, 65536},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir dir;
    const std::string path = (dir.path() / "tombeck.db").string();
    if (c.madeWith) MakeOldFile(path, c.madeWith);
    {
      engine::SqliteStorage storage(path);
      engine::Database& db = storage.database();
      engine::KeyValueStore prefs(storage);
      if (c.madeWith) {
        EXPECT_EQ(prefs.GetString("player"), std::string(30000, 'p')) << "the saved value reads back";
      }
      prefs.SetString("player", std::string(30000, 'q'));
      EXPECT_EQ(Pragma(db, "page_size"), c.expected);
      EXPECT_EQ(PragmaText(db, "journal_mode"), "wal");
      EXPECT_EQ(Pragma(db, "synchronous"), 2) << "FULL: a save that returned survives a power cut";
    }
    engine::SqliteStorage storage(path);
    engine::Database& db = storage.database();
    EXPECT_EQ(Pragma(db, "page_size"), c.expected) << "reopened";
    EXPECT_EQ(engine::KeyValueStore(storage).GetString("player"), std::string(30000, 'q'));
    EXPECT_EQ(PragmaText(db, "integrity_check"), "ok");
  }
}

TEST(DatabaseSettingsTest, WalShrinksBackAfterALargeTransaction) {
  testsupport::TempDir dir;
  const std::string path = (dir.path() / "tombeck.db").string();
  const std::filesystem::path wal = path + "-wal";
  engine::Database db(path);
  const std::int64_t limit = Pragma(db, "journal_size_limit");
  ASSERT_GT(limit, 0) << "the WAL has a size limit";
  db.Exec("CREATE TABLE big (v BLOB)");
  {
    // More than the limit in one transaction: the WAL must grow past it to hold it.
    engine::Database::Transaction tx(db);
    engine::Database::Statement insert(db, "INSERT INTO big VALUES (zeroblob(?1))");
    const std::int64_t rows = limit / 200000 + 2;
    for (std::int64_t i = 0; i < rows; ++i) {
      insert.Bind(1, std::int64_t{200000});
      insert.Step();
      insert.Reset();
    }
    tx.Commit();
  }
  EXPECT_GT(static_cast<std::int64_t>(std::filesystem::file_size(wal)), limit);
  // The commit above ran past the checkpoint threshold; the next one restarts the WAL.
  db.Exec("INSERT INTO big VALUES (x'01')");
  EXPECT_LE(static_cast<std::int64_t>(std::filesystem::file_size(wal)), limit);
  engine::Database::Statement count(db, "SELECT COUNT(*) FROM big");
  ASSERT_TRUE(count.Step());
  EXPECT_EQ(count.Int(0), limit / 200000 + 3) << "nothing committed is lost to the cut";
}

}  // namespace
