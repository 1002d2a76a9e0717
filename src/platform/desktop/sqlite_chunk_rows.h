#pragma once
// The desktop's chunk rows (voxel/chunk_rows.h), a part of its store
// (sqlite_storage.h): the tables voxel_chunks (save, x, y, z, revision, data;
// one row per chunk, updated in place) and voxel_chunks_unreadable (the same
// and the reason) of tombeck.db, on the store's connection, so they join its
// transactions.
#include "platform/desktop/database.h"
#include "voxel/chunk_rows.h"

namespace engine {

class SqliteChunkRows : public voxel::ChunkRows {
 public:
  explicit SqliteChunkRows(Database& db) : db_(db) {}

  void PrepareChunks() override;
  void PutChunk(const std::string& save, const voxel::ChunkRow& row) override;
  std::optional<std::uint64_t> ChunkRevision(const std::string& save, voxel::ChunkKey at) const override;
  void ForEachChunk(const std::string& save, const std::function<void(voxel::ChunkRow&)>& visit) const override;
  std::uint64_t MaxChunkRevision() const override;
  void DeleteChunks(const std::string& save) override;
  void KeepChunkAside(const std::string& save, const voxel::ChunkRow& row, const std::string& reason) override;
  std::vector<std::pair<voxel::ChunkRow, std::string>> ChunksKeptAside(const std::string& save,
                                                                       voxel::ChunkKey at) const override;

 private:
  Database& db_;
};

}  // namespace engine
