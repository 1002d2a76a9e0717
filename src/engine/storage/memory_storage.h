#pragma once
// A store held in memory, with the transaction rules of every back-end: the
// outermost commit publishes the transaction's changes at once, a rollback
// drops them. The browser's store is this plus a journal of each committed
// transaction that the page writes into its database.
#include <map>
#include <tuple>

#include "engine/storage/storage.h"

namespace engine {

class MemoryStorage : public Storage {
 public:
  explicit MemoryStorage(std::string name = "memory store") : name_(std::move(name)) {}

  std::string Describe() const override { return name_; }
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const override { return depth_ > 0; }

  void PutPref(const std::string& key, const PrefValue& value) override;
  std::optional<PrefValue> GetPref(const std::string& key) const override;
  void DeletePref(const std::string& key) override;
  std::vector<std::string> PrefKeys() const override;
  std::string PrefKindOf(const std::string& key) const override;
  void CopyPref(const std::string& from, const std::string& to) override;

  void PrepareChunks() override {}
  void PutChunk(const std::string& save, const ChunkRow& row) override;
  std::optional<std::uint64_t> ChunkRevision(const std::string& save, ChunkKey at) const override;
  void ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const override;
  std::uint64_t MaxChunkRevision() const override;
  void DeleteChunks(const std::string& save) override;
  void KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) override;
  std::vector<std::pair<ChunkRow, std::string>> ChunksKeptAside(const std::string& save, ChunkKey at) const override;

  // One change of a committed transaction, in the order it was made.
  struct Change {
    enum class What : std::uint8_t { PutPref, DeletePref, PutChunk, DeleteChunks, KeepAside } what;
    std::string key;  // pref key or save name
    PrefValue pref;
    ChunkRow chunk;
    std::string reason;
  };

 protected:
  // Called at the outermost commit with the transaction's changes, before
  // they are published; throwing refuses the commit (the changes are dropped
  // by the rollback that follows).
  virtual void OnCommit(const std::vector<Change>& changes) { (void)changes; }
  // Puts a change in place as already stored (what a back-end read at its
  // start): no transaction, no OnCommit.
  void Preload(const Change& change);

 private:
  // Chunk rows sorted by save, then y, z, x (the order loads read).
  using ChunkIndex = std::tuple<std::string, int, int, int>;
  static ChunkIndex IndexOf(const std::string& save, ChunkKey at) { return {save, at.y, at.z, at.x}; }
  // Runs one change: inside the open transaction, or as a transaction of its own.
  void Write(Change change);
  void Apply(const Change& change);

  std::string name_;
  std::map<std::string, PrefValue> prefs_;
  std::map<ChunkIndex, ChunkRow> chunks_;
  std::vector<std::tuple<std::string, ChunkRow, std::string>> aside_;
  int depth_ = 0;
  bool spoiled_ = false;  // an inner level rolled back: the outer cannot commit
  // The open transaction: its changes (applied already, so reads see them)
  // and how to undo them, newest last.
  std::vector<Change> pending_;
  std::vector<std::function<void()>> undo_;
};

}  // namespace engine
