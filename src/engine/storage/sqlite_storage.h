#pragma once
// The desktop store: the SQLite file tombeck.db (tables prefs, voxel_chunks
// and voxel_chunks_unreadable) through engine::Database.
#include <memory>

#include "engine/database.h"
#include "engine/storage/storage.h"

namespace engine {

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

  void PrepareChunks() override;
  void PutChunk(const std::string& save, const ChunkRow& row) override;
  std::optional<std::uint64_t> ChunkRevision(const std::string& save, ChunkKey at) const override;
  void ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const override;
  std::uint64_t MaxChunkRevision() const override;
  void DeleteChunks(const std::string& save) override;
  void KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) override;
  std::vector<std::pair<ChunkRow, std::string>> ChunksKeptAside(const std::string& save, ChunkKey at) const override;

  // The file underneath, for desktop tools and tests of damaged saves.
  Database& database() { return *db_; }

 private:
  // Reads prepare statements on the connection, hence a pointer to non-const.
  std::unique_ptr<Database> db_;
  std::vector<std::unique_ptr<Database::Transaction>> open_;  // innermost last
};

// The SQLite file under a store the desktop opened; throws StorageError for any other store.
Database& SqliteDatabaseOf(Storage& storage);

}  // namespace engine
