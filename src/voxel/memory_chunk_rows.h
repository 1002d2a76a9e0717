#pragma once
// Chunk rows (chunk_rows.h) kept in memory, as a part of an
// engine::MemoryStorage: every write goes through the store's WritePart, so it
// joins the store's transactions and reaches the store's OnCommit as a
// ChunkChange (the browser's store hands those to the page's database).
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "engine/storage/memory_storage.h"
#include "voxel/chunk_rows.h"

namespace voxel {

// One write of the chunk rows, in the order it was made.
struct ChunkChange : engine::MemoryStorage::PartChange {
  enum class What : std::uint8_t { Put, DeleteSave, KeepAside } what;
  std::string save;
  ChunkRow row;        // Put, KeepAside
  std::string reason;  // KeepAside
  ChunkChange(What w, std::string s, ChunkRow r = {}, std::string why = {})
      : what(w), save(std::move(s)), row(std::move(r)), reason(std::move(why)) {}
};

class MemoryChunkRows : public ChunkRows {
 public:
  explicit MemoryChunkRows(engine::MemoryStorage& store) : store_(store) {}
  // Adds chunk rows to `store` and returns them.
  static MemoryChunkRows& AddTo(engine::MemoryStorage& store);

  void PrepareChunks() override {}
  void PutChunk(const std::string& save, const ChunkRow& row) override;
  std::optional<std::uint64_t> ChunkRevision(const std::string& save, ChunkKey at) const override;
  void ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const override;
  std::uint64_t MaxChunkRevision() const override;
  void DeleteChunks(const std::string& save) override;
  void KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) override;
  std::vector<std::pair<ChunkRow, std::string>> ChunksKeptAside(const std::string& save, ChunkKey at) const override;

  // Puts rows in place as already stored (what a back-end read at its
  // start): no transaction, no change handed over.
  void Preload(const std::string& save, const ChunkRow& row);
  void PreloadAside(const std::string& save, const ChunkRow& row, const std::string& reason);

 private:
  // Rows sorted by save, then y, z, x (the order loads read).
  using ChunkIndex = std::tuple<std::string, int, int, int>;
  static ChunkIndex IndexOf(const std::string& save, ChunkKey at) { return {save, at.y, at.z, at.x}; }
  bool IsAside(const std::string& save, const ChunkRow& row) const;

  engine::MemoryStorage& store_;
  std::map<ChunkIndex, ChunkRow> chunks_;
  std::vector<std::tuple<std::string, ChunkRow, std::string>> aside_;
};

}  // namespace voxel
