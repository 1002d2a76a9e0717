/*
 * Wraps one SQLite connection with prepared statements and nestable transactions, and turns a
 * failed open, prepare, bind, step or commit into a StorageError naming the path. A statement is
 * bound, stepped row by row and read by column. Transactions share a depth count on the
 * connection: the outermost sends BEGIN and COMMIT, and inner ones just count.
 */
#include "engine/database.h"

#include <sqlite3.h>

#include <string>

#include "engine/debug_log.h"

namespace engine {

Database::Database(const std::string& path) : path_(path) {
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                      nullptr) != SQLITE_OK) {
    std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
    // SQLite usually hands back a handle even when opening fails, so it is closed here, once its
    // message has been copied.
    sqlite3_close(db_);
    db_ = nullptr;
    throw StorageError("cannot open database " + path + ": " + why);
  }
  sqlite3_busy_timeout(db_, 2000);
  try {
    Exec("PRAGMA journal_mode=WAL");
    // FULL: a commit is on disk when it returns, so a saved game survives a power cut too.
    Exec("PRAGMA synchronous=FULL");
  } catch (const StorageError&) {
    sqlite3_close_v2(db_);  // no destructor runs for a constructor that throws
    db_ = nullptr;
    throw;
  }
}

Database::~Database() {
  // The v2 close waits for statements not yet finalized, so one that outlives this object can
  // still be finalized.
  if (db_) sqlite3_close_v2(db_);
  ForgetSaveFailures();  // an episode ends with the connection it was seen on
}

void Database::Fail(std::string_view what, std::string_view sql) const {
  std::string message = "database " + path_ + ": " + std::string(what);
  if (!sql.empty()) message += " (" + std::string(sql.substr(0, 80)) + ")";
  message += ": ";
  message += db_ ? sqlite3_errmsg(db_) : "closed";
  throw StorageError(message);
}

void Database::Exec(std::string_view sql) {
  // sqlite3_exec needs a terminated string, which a string_view does not promise.
  std::string text(sql);
  char* error = nullptr;
  if (sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::string why = error ? error : "unknown error";
    sqlite3_free(error);
    throw StorageError("database " + path_ + ": " + text.substr(0, 80) + ": " + why);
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
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's text may go before Step runs.
  // Parameters count from 1, columns from 0.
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
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Fail always throws, so no return follows it.
  db_.Fail("step failed", sql_);
}

// sqlite3_reset keeps the bound values; clearing them makes a parameter that is not bound again
// NULL instead of the last run's value.
void Database::Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::int64_t Database::Statement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }
double Database::Statement::Double(int column) const { return sqlite3_column_double(stmt_, column); }
std::string Database::Statement::Text(int column) const {
  // The text is fetched before its size, because fetching may convert the value and change its
  // byte count. NULL reads as an empty string; Type tells the two apart.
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
  // Takes the write lock at once, so a busy database fails here and not at a later write. The
  // depth rises afterwards, so a BEGIN that throws leaves it unchanged.
  if (outer_) db_.Exec("BEGIN IMMEDIATE");
  ++db_.depth_;
}

Database::Transaction::~Transaction() {
  if (done_) return;
  --db_.depth_;
  if (outer_) sqlite3_exec(db_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void Database::Transaction::Commit() {
  if (done_) return;
  if (outer_) db_.Exec("COMMIT");  // throws with the transaction still open: the destructor rolls back
  done_ = true;
  --db_.depth_;
  if (outer_) EndSaveFailureEpisode();
}

}  // namespace engine
