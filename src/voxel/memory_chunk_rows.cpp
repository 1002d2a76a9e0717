/*
 * Keeps each save's current chunk rows in an ordered map and the rows set aside in a list. Each
 * write hands the store a change record with two closures, one that applies it and one that undoes
 * it, and what the undo needs is gathered before the write. Reads go straight to the containers,
 * and the preloads fill them without going through the store.
 */
#include "voxel/memory_chunk_rows.h"

#include <algorithm>
#include <climits>
#include <memory>

namespace voxel {

MemoryChunkRows& MemoryChunkRows::AddTo(engine::MemoryStorage& store) {
  auto rows = std::make_unique<MemoryChunkRows>(store);
  MemoryChunkRows& out = *rows;
  // The store takes ownership here; `out` stays valid because moving the unique_ptr does not move
  // the object it points to.
  store.AddPart(std::move(rows));
  return out;
}

void MemoryChunkRows::PutChunk(const std::string& save, const ChunkRow& row) {
  const ChunkIndex index = IndexOf(save, row.at);
  auto it = chunks_.find(index);
  // The undo holds its own copy of the old row, or nothing if the place was empty, in which case
  // undoing erases the new entry.
  std::optional<ChunkRow> before;
  if (it != chunks_.end()) before = it->second;
  store_.WritePart(
      std::make_shared<ChunkChange>(ChunkChange::What::Put, save, row), [&] { chunks_[index] = row; },
      [this, index, before] {
        if (before)
          chunks_[index] = *before;
        else
          chunks_.erase(index);
      });
}

// No row gives nullopt, which stays distinct from a stored revision of 0.
std::optional<std::uint64_t> MemoryChunkRows::ChunkRevision(const std::string& save, ChunkKey at) const {
  auto it = chunks_.find(IndexOf(save, at));
  if (it == chunks_.end()) return std::nullopt;
  return it->second.revision;
}

void MemoryChunkRows::ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const {
  // Copies first: a visitor may write to the store (keeping a row aside).
  std::vector<ChunkRow> rows;
  // Keys sort by save first, so the smallest possible coordinates land on the save's first row and
  // the walk ends at the next save's name.
  for (auto it = chunks_.lower_bound({save, INT_MIN, INT_MIN, INT_MIN});
       it != chunks_.end() && std::get<0>(it->first) == save; ++it)
    rows.push_back(it->second);
  for (ChunkRow& row : rows) visit(row);
}

std::uint64_t MemoryChunkRows::MaxChunkRevision() const {
  // Covers every save, but not the rows kept aside; with no rows the result is 0.
  std::uint64_t best = 0;
  for (const auto& [index, row] : chunks_) best = std::max(best, row.revision);
  return best;
}

void MemoryChunkRows::DeleteChunks(const std::string& save) {
  auto first = chunks_.lower_bound({save, INT_MIN, INT_MIN, INT_MIN});
  auto last = first;
  while (last != chunks_.end() && std::get<0>(last->first) == save) ++last;
  // Copied before the erase, since the undo puts these rows back.
  auto removed = std::make_shared<std::map<ChunkIndex, ChunkRow>>(first, last);
  store_.WritePart(
      std::make_shared<ChunkChange>(ChunkChange::What::DeleteSave, save),
      [&] {
        chunks_.erase(chunks_.lower_bound({save, INT_MIN, INT_MIN, INT_MIN}),
                      chunks_.lower_bound({save, INT_MAX, INT_MAX, INT_MAX}));
      },
      [this, removed] { chunks_.insert(removed->begin(), removed->end()); });
}

bool MemoryChunkRows::IsAside(const std::string& save, const ChunkRow& row) const {
  return std::any_of(aside_.begin(), aside_.end(), [&](const auto& kept) {
    const ChunkRow& k = std::get<1>(kept);
    // The reason is not compared: the same row offered again for another reason counts as known.
    return std::get<0>(kept) == save && k.at == row.at && k.revision == row.revision && k.data == row.data;
  });
}

void MemoryChunkRows::KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) {
  // A row kept already is not kept twice; the change still goes to the
  // store's journal, whose writer keeps each row once too.
  const bool known = IsAside(save, row);
  store_.WritePart(
      std::make_shared<ChunkChange>(ChunkChange::What::KeepAside, save, row, reason),
      [&] {
        if (!known) aside_.emplace_back(save, row, reason);
      },
      [this, known] {
        // Removes the right row only if later additions to the list have been undone first.
        if (!known) aside_.pop_back();
      });
}

std::vector<std::pair<ChunkRow, std::string>> MemoryChunkRows::ChunksKeptAside(const std::string& save,
                                                                               ChunkKey at) const {
  std::vector<std::pair<ChunkRow, std::string>> out;
  for (const auto& [name, row, reason] : aside_)
    if (name == save && row.at == at) out.emplace_back(row, reason);
  return out;
}

void MemoryChunkRows::Preload(const std::string& save, const ChunkRow& row) { chunks_[IndexOf(save, row.at)] = row; }

void MemoryChunkRows::PreloadAside(const std::string& save, const ChunkRow& row, const std::string& reason) {
  if (!IsAside(save, row)) aside_.emplace_back(save, row, reason);
}

}  // namespace voxel
