#pragma once
// A thin SQLite handle: one database file in the data folder, WAL journal.
// Errors throw StorageError carrying the file, the statement and SQLite's text.
#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/storage.h"

// SQLite's handles, kept opaque: only database.cpp and its tools include sqlite3.h.
struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class Database {
 public:
  class Statement {
   public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& Bind(int index, std::int64_t value);
    Statement& Bind(int index, double value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, const void* data, std::size_t size);
    // Steps once: true while a row is available.
    bool Step();
    void Reset();

    std::int64_t Int(int column) const;
    double Double(int column) const;
    std::string Text(int column) const;
    std::vector<std::uint8_t> Blob(int column) const;
    int Type(int column) const;

   private:
    Database& db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string sql_;
  };

  // BEGIN IMMEDIATE on creation; rolled back unless committed. Nested
  // transactions join the outer one. Once any statement inside failed, the
  // outer Commit throws: a transaction commits whole or not at all, never
  // with the writes that happened to work.
  class Transaction {
   public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

   private:
    Database& db_;
    bool outer_;
    bool done_ = false;
    std::int64_t changes_before_ = 0;
  };

  explicit Database(const std::string& path);
  // A store that keeps nothing: `path` opened for reading only (the saved game
  // still loads), or an empty store in memory when `path` is empty or cannot be
  // read. Every transaction then fails with `why`, so no save is ever reported.
  static std::unique_ptr<Database> OpenUnsavable(const std::string& path, std::string why);
  // `path` for reading only, its first page read; throws StorageError.
  static std::unique_ptr<Database> OpenReadOnly(const std::string& path);
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(std::string_view sql);
  const std::string& path() const { return path_; }
  sqlite3* handle() const { return db_; }
  bool InTransaction() const { return depth_ > 0; }
  // Empty while saves can work; otherwise why they cannot.
  const std::string& writesRefused() const { return refused_; }

  [[noreturn]] void Fail(std::string_view what, std::string_view sql) const;
  // Whether a statement failed inside the open transaction: its writes are
  // then not all there (SQLite may even have rolled the whole transaction
  // back), so it can only be rolled back, never committed.
  bool isBroken() const { return !broken_.empty(); }

  // See engine::ReportSaveFailure (storage.h).
  static void ReportSaveFailure(std::string_view what, const StorageError& error) {
    engine::ReportSaveFailure(what, error);
  }

 private:
  Database(const std::string& path, int flags, bool wal);
  void Open(int flags, bool wal);
  // Throws when the open transaction can no longer be committed (see isBroken).
  void CheckOpenTransaction() const;

  sqlite3* db_ = nullptr;
  std::string path_;
  int depth_ = 0;
  std::string refused_;
  // Why the open transaction cannot be committed, and SQLite's code; empty when it can.
  mutable std::string broken_;
  mutable int broken_code_ = 0;
};

}  // namespace engine
