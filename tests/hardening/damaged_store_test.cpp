// The database file itself damaged, busy or unusable at start-up: the boot
// goes on every time, and nothing the player saved is lost.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/text.h"
#include "engine/ui/ui_tree.h"
#include "game/data/data_api_controller.h"
#include "game/data/data_base_model.h"
#include "game/data/data_path.h"
#include "hardening/boot_fixture.h"
#include "platform/desktop/desktop_backends.h"

namespace hardening {
namespace {

namespace fs = std::filesystem;

// Stream-buffer iterators copy raw bytes, white space included. A file that cannot be opened gives
// an empty string, not an error.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Replaces what the file held. The temporary stream is closed at the end of the statement, so the
// bytes are written out before the function returns.
void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Runs one or more statements, separated by semicolons, on a connection of its own. sqlite3_open
// creates a missing file, which is how the cases with an odd prefs table get their database.
void Sql(const fs::path& db, const std::string& sql) {
  sqlite3* h = nullptr;
  // A failed ASSERT here returns from this helper only; the calling test goes on.
  ASSERT_EQ(sqlite3_open(db.c_str(), &h), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error);
  EXPECT_EQ(rc, SQLITE_OK) << (error ? error : "") << " in " << sql;
  // SQLite leaves the pointer null on success, and sqlite3_free accepts null.
  sqlite3_free(error);
  sqlite3_close(h);
}

class DamagedStoreTest : public BootFixture {
 protected:
  // Worked out on each call, because the tests replace data_ for every case. It must stay the same
  // path that StoreRaw and ReadRaw open.
  fs::path Db() const { return data_->path() / "tombeck.db"; }
  int LinesContaining(const std::string& part) const { return testsupport::LogCount(part); }
};

// Each case gets a new folder with one kind of damage in place of the database. The start must
// move that thing aside unchanged, log the reason once and save into a new store, and a second
// start must find nothing to move.
TEST_F(DamagedStoreTest, ADamagedFileIsMovedAsideWithItsBytesAndAFreshOneMade) {
  // A saved game large enough to span many pages, so that cutting it in half cuts its tables.
  auto savedGame = [&] {
    // At SQLite's default page size of 4096 bytes this value alone takes about 49 pages.
    StoreRaw("filler", std::string(200000, 'x'));
    StoreRaw(tombeck::DataPath::DataKey, R"({"inventory":{"potion":70,"level":2}})");
  };
  struct Case {
    const char* what;
    std::function<void(const fs::path&)> damage;
    const char* named;  // in the log line: why the file was moved
  };
  const std::vector<Case> cases = {
      {"garbage", [](const fs::path& db) { WriteBytes(db, std::string(5000, '\x5a')); }, "not a database"},
      {"cut in half",
       [&](const fs::path& db) {
         // Writes into the folder data_ points to when the case runs, not the one that existed
         // when the table of cases was built.
         savedGame();
         // Moves pages still in the write-ahead log into the main file and empties the log.
         // Otherwise SQLite could take the cut-off pages from the log and the damage would not
         // show.
         Sql(db, "PRAGMA wal_checkpoint(TRUNCATE)");
         fs::resize_file(db, fs::file_size(db) / 2);
       },
       "malformed"},
      {"a folder", [](const fs::path& db) { fs::create_directory(db); }, "it is a folder"},
      {"a link to nothing", [](const fs::path& db) { fs::create_symlink("/nonexistent/tombeck.db", db); },
       "a link to nothing"},
      {"a FIFO", [](const fs::path& db) { ASSERT_EQ(mkfifo(db.c_str(), 0600), 0); }, "a FIFO"},
      {"a prefs table of another shape",
       [](const fs::path& db) {
         Sql(db, "CREATE TABLE prefs (name TEXT, data BLOB); INSERT INTO prefs VALUES ('a', x'01')");
       },
       "columns (name, data)"},
      // Every save of it would fail (its rows cannot be replaced) while the world's chunks went on.
      {"a prefs table without its primary key",
       [](const fs::path& db) {
         Sql(db, "CREATE TABLE prefs (key TEXT, kind INTEGER NOT NULL, value); INSERT INTO prefs VALUES ('a', 2, 'x')");
       },
       "no primary key on key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The engine of the previous case has its store open in the old folder, so it goes before the
    // folder is replaced.
    engine_.reset();
    data_ = std::make_unique<testsupport::TempDir>();
    c.damage(Db());
    // symlink_status looks at the entry itself. Following the link to nothing would report a
    // missing file instead of a link.
    const fs::file_status before = fs::symlink_status(Db());
    // Only a regular file is read: opening a FIFO for reading would block until a writer came.
    const std::string bytes = fs::is_regular_file(before) ? FileBytes(Db()) : "";
    // An earlier copy set aside is never written over.
    WriteBytes(data_->path() / "tombeck.db.damaged-1", "an older damaged copy");
    const fs::path aside = data_->path() / "tombeck.db.damaged-2";

    ASSERT_TRUE(Launch(false)) << "the game did not reach the start screen";
    EXPECT_EQ(LinesContaining(c.named), 1);
    EXPECT_EQ(LinesContaining("storage: the saved game " + Db().string() + " is damaged"), 1);
    EXPECT_EQ(LinesContaining("moved to " + aside.string() + " and a new one started"), 1);
    // The notice is for runs that cannot save. Here a new store took over, so it stays empty.
    EXPECT_TRUE(engine_->app().storageNotice.empty()) << engine_->app().storageNotice;
    Quit();

    EXPECT_EQ(FileBytes(data_->path() / "tombeck.db.damaged-1"), "an older damaged copy");
    // A link must still be a link and a FIFO still a FIFO, which a copy made by reading would not
    // give.
    EXPECT_EQ(fs::symlink_status(aside).type(), before.type()) << "moved as it was, not copied or read";
    if (fs::is_regular_file(before)) {
      EXPECT_TRUE(FileBytes(aside) == bytes) << "the damaged bytes are kept exactly";
    }
    EXPECT_NE(ReadRaw(tombeck::DataPath::DataKey), "<none>") << "the fresh store holds the new document";
    // The next start finds a sound store and moves nothing.
    ASSERT_TRUE(Launch(false));
    // Launch clears the log first, so the count covers this second start alone.
    EXPECT_EQ(LinesContaining("is damaged"), 0);
    Quit();
  }
}

// Holds the database with an exclusive lock from another connection, as another program would.
class ExclusiveHolder {
 public:
  // In write-ahead-log mode BEGIN EXCLUSIVE still lets other connections read; the exclusive
  // locking mode shuts them out too. It has to be set before the transaction takes its lock.
  explicit ExclusiveHolder(const fs::path& db) {
    sqlite3_open(db.c_str(), &h_);
    sqlite3_exec(h_, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; CREATE TABLE IF NOT EXISTS held (x);", nullptr,
                 nullptr, nullptr);
  }
  // COMMIT alone is not enough: in exclusive locking mode the connection keeps its file lock until
  // it is closed. Clearing h_ makes a second call do nothing, so the destructor may follow an
  // explicit release.
  void Release() {
    if (!h_) return;
    sqlite3_exec(h_, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(h_);
    h_ = nullptr;
  }
  ~ExclusiveHolder() { Release(); }

 private:
  sqlite3* h_ = nullptr;
};

// Drives OpenStoreForGame on engines of its own, without Launch, to set the waiting limit. The
// first lock goes away within the limit; the second outlasts it.
TEST_F(DamagedStoreTest, ABusyStoreIsWaitedForAndOneThatStaysBusyStartsWithoutSaving) {
  StoreRaw(tombeck::DataPath::DataKey, R"({"inventory":{"potion":70,"level":2}})");
  {
    engine::Engine engine(platform::DesktopEngineOptions(data_->str()));
    ExclusiveHolder holder(Db());
    // Lets go after 400 ms, while the call below is already waiting. The main thread does not
    // touch the holder until join() returns, so the connection is never used by two threads at
    // once.
    std::thread release([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      holder.Release();
    });
    const std::string notice = engine.OpenStoreForGame(10);
    // Must run before the scope ends: destroying a thread that was not joined ends the program,
    // and the lambda refers to holder.
    release.join();
    EXPECT_EQ(notice, "") << "the boot went on once the lock was released";
    EXPECT_NO_THROW(engine.prefs().SetInt("after", 1));
  }
  {
    engine::Engine engine(platform::DesktopEngineOptions(data_->str()));
    ExclusiveHolder holder(Db());
    // Launch would have cleared the log; this engine is built directly, so it is done here for the
    // count below.
    engine::Debug::Clear();
    const std::string notice = engine.OpenStoreForGame(0.2);
    EXPECT_NE(notice.find("another program holds the saved game"), std::string::npos) << notice;
    EXPECT_NE(notice.find("It would be saved in " + Db().string()), std::string::npos) << notice;
    EXPECT_EQ(LinesContaining(notice), 1) << "the notice reaches the log";
    EXPECT_THROW(engine.prefs().SetInt("during", 1), engine::StorageError) << "no save is pretended";
  }
  // Read after the scope has closed the holder, since the lock would keep this connection out as
  // well.
  EXPECT_EQ(ReadRaw("during"), "<none>");
}

// The faults stay in force through the whole run, the save on quit included. The game must start,
// give the same notice once in the log and on screen, refuse to save and leave an existing
// database byte for byte as it was.
TEST_F(DamagedStoreTest, WhereNothingCanBeSavedTheGameStartsAndSaysSoOnceAndTheSaveIsUntouched) {
  const std::string saved = R"({"inventory":{"potion":70,"level":2}})";
  struct Case {
    const char* what;
    bool savedGame;
    std::function<void()> fault;  // in force from the start of the run
    const char* named;
  };
  const std::vector<Case> cases = {
      {"a full disk, new install", false, [] { FaultVfs::Get().FailAll(FaultOp::Write, SQLITE_FULL); }, "full"},
      {"a read-only folder, new install", false, [] { FaultVfs::Get().ReadOnly(FaultVfs::ReadOnlyScope::Folder); },
       "unable to open"},
      {"a read-only save file", true, [] { FaultVfs::Get().ReadOnly(FaultVfs::ReadOnlyScope::DatabaseFile); },
       "can only be read"},
      {"a read-only folder, saved game", true, [] { FaultVfs::Get().ReadOnly(FaultVfs::ReadOnlyScope::Folder); },
       "unable to open"},
      {"no file can be opened", false, [] { FaultVfs::Get().FailAll(FaultOp::Open, SQLITE_CANTOPEN); },
       "unable to open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.reset();
    data_ = std::make_unique<testsupport::TempDir>();
    // The saved game has to be written before the fault is set, or this write would meet it too.
    if (c.savedGame) StoreRaw(tombeck::DataPath::DataKey, saved);
    const std::string bytes = c.savedGame ? FileBytes(Db()) : "";
    c.fault();
    ASSERT_TRUE(Launch(false)) << "the game did not reach the start screen";
    const std::string notice = engine_->app().storageNotice;
    EXPECT_NE(notice.find("Progress cannot be saved"), std::string::npos) << notice;
    EXPECT_NE(notice.find(c.named), std::string::npos) << notice;
    EXPECT_NE(notice.find(Db().string()), std::string::npos) << notice;
    EXPECT_EQ(LinesContaining(notice), 1) << "once in the log";
    auto* shown = engine::FindActiveWidget("StorageNoticeLB");
    ASSERT_NE(shown, nullptr) << "on screen";
    EXPECT_EQ(shown->GetComponent<engine::Text>()->text, notice);
    if (c.savedGame) {
      EXPECT_EQ(tombeck::DataAPIController::Instance()->GetPotion(), 70) << "the saved game is still read";
    }
    // Changes the gold from the stored 70, so the save tried next carries something the file does
    // not have.
    tombeck::DataAPIController::Instance()->UpdatePotion(5);
    EXPECT_FALSE(engine_->FindObjectOfType<tombeck::DataBaseModel>()->SaveData());
    // 780 ticks of 1/60 s make 13 seconds of game time, by which the label must be gone.
    for (int i = 0; i < 60 * 13; ++i) engine_->Tick(1.0 / 60);
    EXPECT_EQ(engine::FindActiveWidget("StorageNoticeLB"), nullptr) << "shown once, then out of the way";
    // Quit comes before Clear so that the save on quit still meets the fault. The other way round
    // it could write, and the byte comparison below would fail.
    Quit();
    FaultVfs::Get().Clear();
    EXPECT_EQ(LinesContaining("saved again"), 0);
    if (c.savedGame) {
      EXPECT_TRUE(FileBytes(Db()) == bytes) << "the saved game is untouched";
    }
  }
}

// The rows go in through plain SQL, since StoreRaw can only store a text with its proper kind. The
// start must name what it found and move kind and value unchanged to the unreadable key.
TEST_F(DamagedStoreTest, APrefsRowOfAnotherKindIsKeptAsideAsStoredNotReadAsText) {
  struct Case {
    const char* what;
    const char* kind;  // SQL literals, inserted as they are
    const char* value;
    const char* named;
  };
  const std::vector<Case> cases = {
      {"kind 7", "7", "'{\"inventory\":{\"potion\":9}}'", "kind 7 holding a text"},
      {"the int kind", "0", "'{\"inventory\":{\"potion\":9}}'", "kind 0 holding a text"},
      {"kind -1", "-1", "x'00ff10'", "kind -1 holding a blob"},
      {"a text kind mark", "'abc'", "'{}'", "kind 'abc' holding a text"},
      {"a text mark holding a blob", "2", "x'7b7d'", "kind 2 holding a blob"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine_.reset();
    data_ = std::make_unique<testsupport::TempDir>();
    StoreRaw("other", "x");  // makes the store and its table
    Sql(Db(), std::string("INSERT INTO prefs VALUES ('DataPlayer', ") + c.kind + ", " + c.value + ")");
    ASSERT_TRUE(Launch(false));
    EXPECT_EQ(LinesContaining(c.named), 1);
    EXPECT_EQ(LinesContaining("kept as \"DataPlayer.unreadable\""), 1);
    Quit();
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open(Db().c_str(), &h), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    // SQLite itself compares the kept row with the literals that were inserted. IS treats an
    // integer and a float of equal value as the same, so typeof is checked as well; the single
    // result is 1 only when all four conditions hold.
    const std::string sql = std::string("SELECT kind IS ") + c.kind + " AND typeof(kind) = typeof(" + c.kind +
                            ") AND value IS " + c.value + " AND typeof(value) = typeof(" + c.value +
                            ") FROM prefs WHERE key = 'DataPlayer.unreadable'";
    ASSERT_EQ(sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    // No row here means that nothing was stored under the unreadable key.
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW) << "the row is kept";
    EXPECT_EQ(sqlite3_column_int(st, 0), 1) << "kind and value byte for byte";
    sqlite3_finalize(st);
    sqlite3_close(h);
    EXPECT_NE(ReadRaw(tombeck::DataPath::DataKey).find("\"level\":1"), std::string::npos) << "the default document";
  }
}

// The document is unreadable and its copy aside fails, so the row in place is the only one left.
// The run must then refuse each save over it, the one on quit included.
TEST_F(DamagedStoreTest, AnUnreadableDocumentThatCannotBeKeptAsideIsNeverSavedOver) {
  StoreRaw("other", "x");
  Sql(Db(), "INSERT INTO prefs VALUES ('DataPlayer', 7, 'the stored bytes')");
  // The copy aside is the boot's first write (loading writes nothing); only it fails.
  FaultVfs::Get().FailNth(FaultOp::Write, 1, SQLITE_IOERR_WRITE);
  ASSERT_TRUE(Launch(false)) << "the game did not reach the start screen";
  // Shows that the armed write failure really happened; without it the checks below would not be
  // about a failed copy.
  EXPECT_TRUE(FaultVfs::Get().Fired());
  EXPECT_TRUE(engine_->app().storageNotice.empty()) << "the store itself works";
  EXPECT_EQ(LinesContaining("cannot be kept aside"), 1);
  EXPECT_EQ(LinesContaining("this run saves nothing over it"), 1);
  EXPECT_FALSE(engine_->FindObjectOfType<tombeck::DataBaseModel>()->SaveData());
  Quit();
  FaultVfs::Get().Clear();
  EXPECT_EQ(ReadRaw("DataPlayer.unreadable"), "<none>");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open(Db().c_str(), &h), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  // Read with SQL because the kind matters too: the row must still be kind 7 with its old value,
  // not a text document put in its place.
  ASSERT_EQ(sqlite3_prepare_v2(h, "SELECT kind, value FROM prefs WHERE key = 'DataPlayer'", -1, &st, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(st, 0), 7);
  // The pointer from sqlite3_column_text is valid only until the statement is stepped or
  // finalized, so it is copied into a string at once.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), "the stored bytes");
  sqlite3_finalize(st);
  sqlite3_close(h);
}

}  // namespace
}  // namespace hardening
