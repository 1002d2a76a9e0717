#include "voxel/chunk_store.h"

namespace voxel {

ChunkStore::ChunkStore(engine::Database& db, std::string saveName) : db_(db), save_(std::move(saveName)) {
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY (save, x, y, z))");
}

bool ChunkStore::RowHasRevision(ChunkCoord c, std::uint64_t revision) const {
  engine::Database::Statement q(db_, "SELECT revision FROM voxel_chunks WHERE save = ? AND x = ? AND y = ? AND z = ?");
  q.Bind(1, save_).Bind(2, std::int64_t{c.x}).Bind(3, std::int64_t{c.y}).Bind(4, std::int64_t{c.z});
  return q.Step() && static_cast<std::uint64_t>(q.Int(0)) == revision;
}

int ChunkStore::Save(const std::vector<Chunk*>& chunks, const VoxelDefinitions& types) {
  const bool own = !db_.InTransaction();
  std::vector<Chunk*> written;
  {
    engine::Database::Transaction txn(db_);
    for (Chunk* chunk : chunks) {
      if (!chunk->NeedsSave()) continue;
      // Written by an earlier save whose transaction we did not own: if it
      // committed, the row already holds this revision.
      if (chunk->writtenRevision == chunk->revision() && RowHasRevision(chunk->coord(), chunk->revision())) {
        chunk->SetSavedRevision(chunk->revision());
        continue;
      }
      WriteRaw(chunk->coord(), EncodeChunk(*chunk, types), chunk->revision());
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
  // An update in place: REPLACE deletes and reinserts, rewriting the key's
  // index page on every save as well.
  engine::Database::Statement q(db_,
                                "INSERT INTO voxel_chunks (save, x, y, z, revision, data) VALUES (?, ?, ?, ?, ?, ?)"
                                " ON CONFLICT (save, x, y, z) DO UPDATE SET revision = excluded.revision,"
                                " data = excluded.data");
  q.Bind(1, save_).Bind(2, std::int64_t{c.x}).Bind(3, std::int64_t{c.y}).Bind(4, std::int64_t{c.z});
  q.Bind(5, static_cast<std::int64_t>(revision)).BindBlob(6, blob.data(), blob.size());
  q.Step();
}

ChunkStore::LoadResult ChunkStore::Load(
    const VoxelDefinitions& types,
    const std::function<void(ChunkCoord, const DecodedChunk&, std::uint64_t revision)>& apply) {
  LoadResult result;
  struct Unreadable {
    std::uint64_t revision;
    std::vector<std::uint8_t> blob;
  };
  std::vector<Unreadable> unreadable;  // kept aside once the read is over
  {
    engine::Database::Statement q(db_,
                                  "SELECT x, y, z, revision, data FROM voxel_chunks WHERE save = ? ORDER BY y, z, x");
    q.Bind(1, save_);
    while (q.Step()) {
      const ChunkCoord c(static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1)), static_cast<int>(q.Int(2)));
      const auto revision = static_cast<std::uint64_t>(q.Int(3));
      std::vector<std::uint8_t> blob = q.Blob(4);
      try {
        DecodedChunk decoded = DecodeChunk(blob.data(), blob.size(), types);
        apply(c, decoded, revision);
        ++result.loaded;
      } catch (const ChunkDecodeError& e) {
        result.bad.push_back({c, e.what()});
        unreadable.push_back({revision, std::move(blob)});
      }
    }
  }
  for (std::size_t i = 0; i < unreadable.size(); ++i)
    KeepAside(result.bad[i].coord, unreadable[i].revision, unreadable[i].blob, result.bad[i].reason);
  return result;
}

void ChunkStore::KeepAside(ChunkCoord c, std::uint64_t revision, const std::vector<std::uint8_t>& blob,
                           const std::string& reason) {
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks_unreadable ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL, reason TEXT NOT NULL,"
      " UNIQUE (save, x, y, z, revision, data))");
  engine::Database::Statement q(db_,
                                "INSERT OR IGNORE INTO voxel_chunks_unreadable (save, x, y, z, revision, data, reason)"
                                " VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.Bind(1, save_).Bind(2, std::int64_t{c.x}).Bind(3, std::int64_t{c.y}).Bind(4, std::int64_t{c.z});
  q.Bind(5, static_cast<std::int64_t>(revision)).BindBlob(6, blob.data(), blob.size()).Bind(7, reason);
  q.Step();
}

std::uint64_t ChunkStore::MaxRevision() const {
  engine::Database::Statement q(db_, "SELECT COALESCE(MAX(revision), 0) FROM voxel_chunks");
  return q.Step() ? static_cast<std::uint64_t>(q.Int(0)) : 0;
}

int ChunkStore::RowCount() const {
  engine::Database::Statement q(db_, "SELECT COUNT(*) FROM voxel_chunks WHERE save = ?");
  q.Bind(1, save_);
  return q.Step() ? static_cast<int>(q.Int(0)) : 0;
}

std::vector<ChunkCoord> ChunkStore::Coords() const {
  std::vector<ChunkCoord> out;
  engine::Database::Statement q(db_, "SELECT x, y, z FROM voxel_chunks WHERE save = ? ORDER BY y, z, x");
  q.Bind(1, save_);
  while (q.Step())
    out.emplace_back(static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1)), static_cast<int>(q.Int(2)));
  return out;
}

void ChunkStore::DeleteAll() {
  engine::Database::Statement q(db_, "DELETE FROM voxel_chunks WHERE save = ?");
  q.Bind(1, save_);
  q.Step();
}

}  // namespace voxel
