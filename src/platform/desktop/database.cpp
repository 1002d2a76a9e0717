#include "platform/desktop/database.h"

#include <sqlite3.h>

#include <cstdint>
#include <string>

#include "engine/debug_log.h"

namespace engine {
namespace {

// WAL pages between automatic checkpoints (SQLite's default, kept on purpose:
// a longer WAL made no tap faster and holds more disk).
constexpr std::int64_t kCheckpointPages = 1000;
constexpr std::int64_t kWalHeaderBytes = 32;
constexpr std::int64_t kWalFrameHeaderBytes = 24;

}  // namespace

Database::Database(const std::string& path) : path_(path) { Open(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, true); }

Database::Database(const std::string& path, int flags, bool wal) : path_(path) { Open(flags, wal); }

void Database::Open(int flags, bool wal) {
  if (sqlite3_open_v2(path_.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_NOMEM;
    sqlite3_close(db_);
    db_ = nullptr;
    throw StorageError("cannot open database " + path_ + ": " + why, code);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    if (wal) {
      Exec("PRAGMA journal_mode=WAL");
      // FULL: a commit is on disk when it returns, so a saved game survives a power cut too.
      Exec("PRAGMA synchronous=FULL");
      // The WAL cut back to the size of kCheckpointPages pages when it restarts
      // after a checkpoint: without a limit it keeps the size of the largest
      // transaction it ever held. No smaller: a WAL cut on every restart
      // regrows, and a sync of a growing file costs more than one of a reused one.
      Exec("PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages));
      Statement pageSize(*this, "PRAGMA page_size");
      const std::int64_t page = pageSize.Step() ? pageSize.Int(0) : 4096;
      const std::int64_t walBytes = kWalHeaderBytes + kCheckpointPages * (page + kWalFrameHeaderBytes);
      Exec("PRAGMA journal_size_limit=" + std::to_string(walBytes));
    } else {
      // Reads the file's first page: a file that is no database fails here, not later.
      Exec("SELECT count(*) FROM sqlite_master");
    }
  } catch (const StorageError&) {
    sqlite3_close_v2(db_);  // no destructor runs for a constructor that throws
    db_ = nullptr;
    throw;
  }
}

std::unique_ptr<Database> Database::OpenReadOnly(const std::string& path) {
  return std::unique_ptr<Database>(new Database(path, SQLITE_OPEN_READONLY, false));
}

std::unique_ptr<Database> Database::OpenUnsavable(const std::string& path, std::string why) {
  std::unique_ptr<Database> db;
  if (!path.empty()) {
    try {
      db = OpenReadOnly(path);
    } catch (const StorageError&) {
      db.reset();
    }
  }
  if (!db && !path.empty()) {
    // A read-only folder: a journaled file cannot be read the usual way (its
    // shared-memory index cannot be made), but it can as an immutable file.
    // Frames still in the journal are not seen; the player sees the save as
    // of its last checkpoint, which is what a clean exit leaves.
    std::string uri = "file:";
    for (char c : path) {
      if (c == '%' || c == '?' || c == '#') {
        static const char* hex = "0123456789ABCDEF";
        uri += '%';
        uri += hex[(static_cast<unsigned char>(c) >> 4) & 15];
        uri += hex[static_cast<unsigned char>(c) & 15];
      } else {
        uri += c;
      }
    }
    try {
      db.reset(new Database(uri + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, false));
      db->path_ = path;
    } catch (const StorageError&) {
      db.reset();
    }
  }
  if (!db) db.reset(new Database(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, false));
  db->refused_ = std::move(why);
  return db;
}

Database::~Database() {
  if (db_) sqlite3_close_v2(db_);
  ForgetSaveFailures();  // an episode ends with the connection it was seen on
}

void Database::Fail(std::string_view what, std::string_view sql) const {
  std::string message = "database " + path_ + ": " + std::string(what);
  if (!sql.empty()) message += " (" + std::string(sql.substr(0, 80)) + ")";
  message += ": ";
  message += db_ ? sqlite3_errmsg(db_) : "closed";
  const int code = db_ ? sqlite3_errcode(db_) & 0xff : SQLITE_MISUSE;
  if (depth_ > 0 && broken_.empty()) {
    broken_ = message;
    broken_code_ = code;
  }
  throw StorageError(message, code);
}

void Database::CheckOpenTransaction() const {
  if (depth_ == 0) return;
  // SQLite rolls a transaction back by itself after some errors (a full
  // disk, an I/O error): what follows would run outside it, one statement at
  // a time, and commit on its own.
  if (broken_.empty() && sqlite3_get_autocommit(db_)) {
    broken_ = "database " + path_ + ": the save was rolled back after an error";
    broken_code_ = SQLITE_ABORT;
  }
  if (!broken_.empty()) throw StorageError(broken_, broken_code_);
}

void Database::Exec(std::string_view sql) {
  std::string text(sql);
  CheckOpenTransaction();
  char* error = nullptr;
  if (const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error); rc != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    std::string message = "database " + path_ + ": " + text.substr(0, 80) + ": " + why;
    if (depth_ > 0 && broken_.empty()) {
      broken_ = message;
      broken_code_ = rc & 0xff;
    }
    throw StorageError(message, rc & 0xff);
  }
}

Database::Statement::Statement(Database& db, std::string_view sql) : db_(db), sql_(sql) {
  if (sqlite3_prepare_v2(db.db_, sql_.c_str(), static_cast<int>(sql_.size()), &stmt_, nullptr) != SQLITE_OK)
    db.Fail("prepare failed", sql_);
}

Database::Statement::~Statement() { sqlite3_finalize(stmt_); }

Database::Statement& Database::Statement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) db_.Fail("bind failed", sql_);
  return *this;
}
Database::Statement& Database::Statement::Bind(int index, double value) {
  if (sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) db_.Fail("bind failed", sql_);
  return *this;
}
Database::Statement& Database::Statement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT) != SQLITE_OK)
    db_.Fail("bind failed", sql_);
  return *this;
}
Database::Statement& Database::Statement::BindBlob(int index, const void* data, std::size_t size) {
  if (sqlite3_bind_blob(stmt_, index, data, static_cast<int>(size), SQLITE_TRANSIENT) != SQLITE_OK)
    db_.Fail("bind failed", sql_);
  return *this;
}

bool Database::Statement::Step() {
  db_.CheckOpenTransaction();
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  db_.Fail("step failed", sql_);
}

void Database::Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Database::Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Database::Statement::Double(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Database::Statement::Text(int column) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
  return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column))) : std::string();
}
std::vector<std::uint8_t> Database::Statement::Blob(int column) const {
  const auto* data = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  const int size = sqlite3_column_bytes(stmt_, column);
  return data ? std::vector<std::uint8_t>(data, data + size) : std::vector<std::uint8_t>();
}
int Database::Statement::Type(int column) const { return sqlite3_column_type(stmt_, column); }

Database::Transaction::Transaction(Database& db) : db_(db), outer_(db.depth_ == 0) {
  if (!db_.refused_.empty()) throw StorageError(db_.refused_, SQLITE_READONLY);
  if (outer_) {
    // A rollback that failed (an I/O error) can leave SQLite's transaction
    // open under no scope of ours: it is ended before the next one begins.
    if (!sqlite3_get_autocommit(db_.db_)) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    db_.Exec("BEGIN IMMEDIATE");
    changes_before_ = sqlite3_total_changes64(db_.db_);
  }
  ++db_.depth_;
}

Database::Transaction::~Transaction() {
  if (done_) return;
  if (!outer_ && db_.broken_.empty()) {
    // Its writes cannot be taken back alone: the outer transaction is spoilt.
    db_.broken_ = "database " + db_.path_ + ": a part of this save failed and was rolled back";
    db_.broken_code_ = SQLITE_ABORT;
  }
  if (outer_) {
    if (!sqlite3_get_autocommit(db_.db_)) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
    db_.broken_.clear();
  }
  --db_.depth_;
}

void Database::Transaction::Commit() {
  if (done_) return;
  if (outer_) {
    db_.CheckOpenTransaction();  // a write inside failed: nothing of it is committed
    // Throws with the transaction still open: the destructor rolls back.
    if (const int rc = sqlite3_exec(db_.db_, "COMMIT", nullptr, nullptr, nullptr); rc != SQLITE_OK)
      db_.Fail("COMMIT failed", {});
  }
  done_ = true;
  --db_.depth_;
  // Only a commit that wrote something ends a failure episode: one that found
  // nothing to write proves nothing about the storage.
  if (outer_ && sqlite3_total_changes64(db_.db_) != changes_before_) EndSaveFailureEpisode();
}

}  // namespace engine
