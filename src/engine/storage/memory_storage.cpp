#include "engine/storage/memory_storage.h"

#include <algorithm>

namespace engine {

void MemoryStorage::Begin() { ++depth_; }

void MemoryStorage::Commit() {
  if (depth_ == 0) throw StorageError(name_ + ": commit without a transaction");
  if (depth_ > 1) {
    --depth_;
    return;
  }
  if (spoiled_) throw StorageError(name_ + ": a part of this save failed and was rolled back");
  OnCommit(pending_);  // throws with the transaction still open
  // Only a commit that wrote something ends a failure episode: one that found
  // nothing to write proves nothing about the storage.
  const bool wrote = !pending_.empty();
  pending_.clear();
  undo_.clear();
  depth_ = 0;
  if (wrote) EndSaveFailureEpisode();
}

void MemoryStorage::Rollback() noexcept {
  if (depth_ == 0) return;
  if (--depth_ > 0) {
    spoiled_ = true;
    return;
  }
  spoiled_ = false;
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  undo_.clear();
  pending_.clear();
}

void MemoryStorage::Write(Change change) {
  StorageTransaction tx(*this);
  Apply(change);
  pending_.push_back(std::move(change));
  tx.Commit();
}

void MemoryStorage::Preload(const Change& change) {
  Apply(change);
  undo_.clear();
}

void MemoryStorage::Apply(const Change& c) {
  switch (c.what) {
    case Change::What::PutPref:
    case Change::What::DeletePref: {
      auto it = prefs_.find(c.key);
      std::optional<PrefValue> before;
      if (it != prefs_.end()) before = it->second;
      undo_.push_back([this, key = c.key, before] {
        if (before)
          prefs_[key] = *before;
        else
          prefs_.erase(key);
      });
      if (c.what == Change::What::PutPref)
        prefs_[c.key] = c.pref;
      else
        prefs_.erase(c.key);
      break;
    }
    case Change::What::PutChunk: {
      const ChunkIndex index = IndexOf(c.key, c.chunk.at);
      auto it = chunks_.find(index);
      std::optional<ChunkRow> before;
      if (it != chunks_.end()) before = it->second;
      undo_.push_back([this, index, before] {
        if (before)
          chunks_[index] = *before;
        else
          chunks_.erase(index);
      });
      chunks_[index] = c.chunk;
      break;
    }
    case Change::What::DeleteChunks: {
      auto first = chunks_.lower_bound({c.key, INT32_MIN, INT32_MIN, INT32_MIN});
      auto last = first;
      while (last != chunks_.end() && std::get<0>(last->first) == c.key) ++last;
      std::map<ChunkIndex, ChunkRow> removed(first, last);
      chunks_.erase(first, last);
      undo_.push_back([this, removed = std::move(removed)] { chunks_.insert(removed.begin(), removed.end()); });
      break;
    }
    case Change::What::KeepAside: {
      const bool known = std::any_of(aside_.begin(), aside_.end(), [&](const auto& kept) {
        const ChunkRow& row = std::get<1>(kept);
        return std::get<0>(kept) == c.key && row.at == c.chunk.at && row.revision == c.chunk.revision &&
               row.data == c.chunk.data;
      });
      if (known) break;
      aside_.emplace_back(c.key, c.chunk, c.reason);
      undo_.push_back([this] { aside_.pop_back(); });
      break;
    }
  }
}

void MemoryStorage::PutPref(const std::string& key, const PrefValue& value) {
  Write({Change::What::PutPref, key, value, {}, {}});
}

std::optional<PrefValue> MemoryStorage::GetPref(const std::string& key) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return std::nullopt;
  return it->second;
}

void MemoryStorage::DeletePref(const std::string& key) { Write({Change::What::DeletePref, key, {}, {}, {}}); }

std::vector<std::string> MemoryStorage::PrefKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : prefs_) keys.push_back(key);
  return keys;
}

std::string MemoryStorage::PrefKindOf(const std::string& key) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return {};
  // Values only come in through PutPref, so the value always is of its kind;
  // a mark outside the three is still told as what it is.
  switch (it->second.kind) {
    case PrefKind::String:
      return "text";
    case PrefKind::Int:
      return "int";
    case PrefKind::Float:
      return "float";
  }
  return "kind " + std::to_string(static_cast<int>(it->second.kind)) + " holding a text";
}

void MemoryStorage::CopyPref(const std::string& from, const std::string& to) {
  auto it = prefs_.find(from);
  if (it == prefs_.end()) throw StorageError(name_ + ": no row \"" + from + "\" to copy");
  PutPref(to, PrefValue(it->second));
}

void MemoryStorage::PutChunk(const std::string& save, const ChunkRow& row) {
  Write({Change::What::PutChunk, save, {}, row, {}});
}

std::optional<std::uint64_t> MemoryStorage::ChunkRevision(const std::string& save, ChunkKey at) const {
  auto it = chunks_.find(IndexOf(save, at));
  if (it == chunks_.end()) return std::nullopt;
  return it->second.revision;
}

void MemoryStorage::ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const {
  // Copies first: a visitor may write to the store (keeping a row aside).
  std::vector<ChunkRow> rows;
  for (auto it = chunks_.lower_bound({save, INT32_MIN, INT32_MIN, INT32_MIN});
       it != chunks_.end() && std::get<0>(it->first) == save; ++it)
    rows.push_back(it->second);
  for (ChunkRow& row : rows) visit(row);
}

std::uint64_t MemoryStorage::MaxChunkRevision() const {
  std::uint64_t best = 0;
  for (const auto& [index, row] : chunks_) best = std::max(best, row.revision);
  return best;
}

void MemoryStorage::DeleteChunks(const std::string& save) { Write({Change::What::DeleteChunks, save, {}, {}, {}}); }

void MemoryStorage::KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) {
  Write({Change::What::KeepAside, save, {}, row, reason});
}

std::vector<std::pair<ChunkRow, std::string>> MemoryStorage::ChunksKeptAside(const std::string& save,
                                                                             ChunkKey at) const {
  std::vector<std::pair<ChunkRow, std::string>> out;
  for (const auto& [name, row, reason] : aside_)
    if (name == save && row.at == at) out.emplace_back(row, reason);
  return out;
}

}  // namespace engine
