#pragma once
// The desktop store (engine/storage/storage.h): the SQLite file tombeck.db
// (tables prefs, voxel_chunks and voxel_chunks_unreadable) through
// engine::Database.
#include <memory>

#include "engine/storage/storage.h"
#include "platform/desktop/database.h"

namespace engine {

class SqliteChunkRows;

class SqliteStorage : public Storage {
 public:
  explicit SqliteStorage(const std::string& path);
  // Over a file already opened (a read-only or unsavable one, see Database).
  explicit SqliteStorage(std::unique_ptr<Database> db);
  ~SqliteStorage() override;

  std::string Describe() const override { return "database " + db_->path(); }
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const override { return db_->InTransaction(); }

  void PutPref(const std::string& key, const PrefValue& value) override;
  std::optional<PrefValue> GetPref(const std::string& key) const override;
  void DeletePref(const std::string& key) override;
  std::vector<std::string> PrefKeys() const override;
  std::string PrefKindOf(const std::string& key) const override;
  void CopyPref(const std::string& from, const std::string& to) override;

  // The chunk rows (sqlite_chunk_rows.h).
  std::vector<StoragePart*> Parts() override;

  // The file underneath, for desktop tools and tests of damaged saves.
  Database& database() { return *db_; }

 private:
  // Reads prepare statements on the connection, hence a pointer to non-const.
  std::unique_ptr<Database> db_;
  std::unique_ptr<SqliteChunkRows> chunks_;
  std::vector<std::unique_ptr<Database::Transaction>> open_;  // innermost last
};

// The SQLite file under a store the desktop opened; throws StorageError for any other store.
Database& SqliteDatabaseOf(Storage& storage);

// The store of a data folder: dataDir/tombeck.db.
std::unique_ptr<Storage> OpenSqliteStorage(const std::string& dataDir);
// The same for the game's start, whatever state the file is in (store_recovery.h):
// a damaged file moved aside and a fresh one made, a busy one retried with
// back-off for `busyWaitSeconds`, an unsavable one read as it can be.
GameStorage OpenSqliteStorageForGame(const std::string& dataDir, double busyWaitSeconds);

}  // namespace engine
