#pragma once
// The world's chunk rows in the game's store: one row per chunk of a save,
// keyed by save name and chunk coordinate, and the rows found unreadable kept
// aside with the reason. The store's back-end keeps them beside its
// preferences, in the same transactions (an engine::StoragePart): the
// desktop's tables voxel_chunks and voxel_chunks_unreadable of tombeck.db
// (platform/desktop/sqlite_chunk_rows), the browser's chunk records of the
// page's database and any store in memory (memory_chunk_rows.h).
//
// Writes are made inside a transaction of the store (ChunkStore opens one
// where none is open), so a store that refuses its transactions refuses them.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/storage.h"

namespace voxel {

struct ChunkKey {
  int x = 0, y = 0, z = 0;
  bool operator==(const ChunkKey&) const = default;
};

struct ChunkRow {
  ChunkKey at;
  std::uint64_t revision = 0;
  std::vector<std::uint8_t> data;
};

class ChunkRows : public engine::StoragePart {
 public:
  // Makes the rows ready to use (the desktop creates its table here, so a
  // world that cannot save fails on its own, not the preference store).
  virtual void PrepareChunks() = 0;
  virtual void PutChunk(const std::string& save, const ChunkRow& row) = 0;
  virtual std::optional<std::uint64_t> ChunkRevision(const std::string& save, ChunkKey at) const = 0;
  // Rows of one save ordered by y, then z, then x.
  virtual void ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const = 0;
  virtual std::uint64_t MaxChunkRevision() const = 0;  // over every save
  virtual void DeleteChunks(const std::string& save) = 0;
  // Keeps an unreadable row (once per row and content) with the reason.
  virtual void KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) = 0;
  virtual std::vector<std::pair<ChunkRow, std::string>> ChunksKeptAside(const std::string& save, ChunkKey at) const = 0;
};

// The chunk rows of `storage`; throws StorageError naming the store when its
// back-end keeps none.
ChunkRows& ChunkRowsOf(engine::Storage& storage);

}  // namespace voxel
