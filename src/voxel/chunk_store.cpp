#include "voxel/chunk_store.h"

namespace voxel {
namespace {
ChunkKey KeyOf(ChunkCoord c) { return {c.x, c.y, c.z}; }
}  // namespace

ChunkStore::ChunkStore(engine::Storage& storage, std::string saveName)
    : db_(storage), rows_(ChunkRowsOf(storage)), save_(std::move(saveName)) {
  rows_.PrepareChunks();
}

bool ChunkStore::RowHasRevision(ChunkCoord c, std::uint64_t revision) const {
  return rows_.ChunkRevision(save_, KeyOf(c)) == revision;
}

int ChunkStore::Save(const std::vector<Chunk*>& chunks, const VoxelDefinitions& types) {
  const bool own = !db_.InTransaction();
  std::vector<Chunk*> written;
  {
    engine::StorageTransaction txn(db_);
    for (Chunk* chunk : chunks) {
      if (!chunk->NeedsSave()) continue;
      // Written by an earlier save whose transaction we did not own: if it
      // committed, the row already holds this revision. Inside someone
      // else's transaction the row may be this transaction's own write, which
      // is saved only if that commits: then it is not written twice, and
      // stays due.
      if (chunk->writtenRevision == chunk->revision() && RowHasRevision(chunk->coord(), chunk->revision())) {
        if (own) chunk->SetSavedRevision(chunk->revision());
        continue;
      }
      rows_.PutChunk(save_, {KeyOf(chunk->coord()), chunk->revision(), EncodeChunk(*chunk, types)});
      chunk->writtenRevision = chunk->revision();
      written.push_back(chunk);
    }
    txn.Commit();
  }
  if (own)
    for (Chunk* chunk : written) chunk->SetSavedRevision(chunk->writtenRevision);
  return static_cast<int>(written.size());
}

void ChunkStore::WriteRaw(ChunkCoord c, const std::vector<std::uint8_t>& blob, std::uint64_t revision) {
  engine::StorageTransaction txn(db_);  // joins an open one
  rows_.PutChunk(save_, {KeyOf(c), revision, blob});
  txn.Commit();
}

ChunkStore::LoadResult ChunkStore::Load(
    const VoxelDefinitions& types,
    const std::function<void(ChunkCoord, const DecodedChunk&, std::uint64_t revision)>& apply) {
  LoadResult result;
  std::vector<ChunkRow> unreadable;  // kept aside once the read is over
  rows_.ForEachChunk(save_, [&](ChunkRow& row) {
    const ChunkCoord c(row.at.x, row.at.y, row.at.z);
    try {
      DecodedChunk decoded = DecodeChunk(row.data.data(), row.data.size(), types);
      apply(c, decoded, row.revision);
      ++result.loaded;
    } catch (const ChunkDecodeError& e) {
      result.bad.push_back({c, e.what()});
      unreadable.push_back(std::move(row));
    }
  });
  if (!unreadable.empty()) {
    engine::StorageTransaction txn(db_);
    for (std::size_t i = 0; i < unreadable.size(); ++i)
      rows_.KeepChunkAside(save_, unreadable[i], result.bad[i].reason);
    txn.Commit();
  }
  return result;
}

std::uint64_t ChunkStore::MaxRevision() const { return rows_.MaxChunkRevision(); }

int ChunkStore::RowCount() const {
  int n = 0;
  rows_.ForEachChunk(save_, [&](ChunkRow&) { ++n; });
  return n;
}

std::vector<ChunkCoord> ChunkStore::Coords() const {
  std::vector<ChunkCoord> out;
  rows_.ForEachChunk(save_, [&](ChunkRow& row) { out.emplace_back(row.at.x, row.at.y, row.at.z); });
  return out;
}

void ChunkStore::DeleteAll() {
  engine::StorageTransaction txn(db_);
  rows_.DeleteChunks(save_);
  txn.Commit();
}

}  // namespace voxel
