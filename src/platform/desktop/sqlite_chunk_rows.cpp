/*
 * Stores voxel chunks as rows keyed by save and position, using prepared statements on a
 * connection it borrows. PrepareChunks has to run before the other methods that use the main
 * table. Rows that are to be kept aside go to a second table, which is created when first needed,
 * so reading it has to allow for its absence. Revisions are unsigned in memory and signed 64-bit
 * in the database, and are cast in both directions.
 */
#include "platform/desktop/sqlite_chunk_rows.h"

namespace engine {

using voxel::ChunkKey;
using voxel::ChunkRow;

void SqliteChunkRows::PrepareChunks() {
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY (save, x, y, z))");
}

void SqliteChunkRows::PutChunk(const std::string& save, const ChunkRow& row) {
  // An update in place: REPLACE deletes and reinserts, rewriting the key's
  // index page on every save as well.
  Database::Statement q(db_,
                        "INSERT INTO voxel_chunks (save, x, y, z, revision, data) VALUES (?, ?, ?, ?, ?, ?)"
                        " ON CONFLICT (save, x, y, z) DO UPDATE SET revision = excluded.revision,"
                        " data = excluded.data");
  // Parameters are numbered from 1, while the result columns read elsewhere are numbered from 0.
  q.Bind(1, save).Bind(2, std::int64_t{row.at.x}).Bind(3, std::int64_t{row.at.y}).Bind(4, std::int64_t{row.at.z});
  q.Bind(5, static_cast<std::int64_t>(row.revision)).BindBlob(6, row.data.data(), row.data.size());
  q.Step();
}

std::optional<std::uint64_t> SqliteChunkRows::ChunkRevision(const std::string& save, ChunkKey at) const {
  Database::Statement q(db_, "SELECT revision FROM voxel_chunks WHERE save = ? AND x = ? AND y = ? AND z = ?");
  q.Bind(1, save).Bind(2, std::int64_t{at.x}).Bind(3, std::int64_t{at.y}).Bind(4, std::int64_t{at.z});
  // No row gives nullopt, which a caller can tell apart from a stored revision of 0.
  if (!q.Step()) return std::nullopt;
  return static_cast<std::uint64_t>(q.Int(0));
}

// Rows come layer by layer in y, then by z and x. The visitor gets a reference to a local copy, so
// changing the row or moving its data out does not touch the database. All chunks of the save are
// in memory at once.
void SqliteChunkRows::ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const {
  // Read whole before visiting: a visitor may write (keep a row aside), which
  // must not happen while the read statement is open.
  std::vector<ChunkRow> rows;
  {
    Database::Statement q(db_, "SELECT x, y, z, revision, data FROM voxel_chunks WHERE save = ? ORDER BY y, z, x");
    q.Bind(1, save);
    while (q.Step()) {
      ChunkRow row;
      row.at = {static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1)), static_cast<int>(q.Int(2))};
      row.revision = static_cast<std::uint64_t>(q.Int(3));
      row.data = q.Blob(4);
      rows.push_back(std::move(row));
    }
  }
  for (ChunkRow& row : rows) visit(row);
}

std::uint64_t SqliteChunkRows::MaxChunkRevision() const {
  // The maximum is taken over all saves. MAX on an empty table gives one row holding NULL, which
  // COALESCE turns into 0.
  Database::Statement q(db_, "SELECT COALESCE(MAX(revision), 0) FROM voxel_chunks");
  return q.Step() ? static_cast<std::uint64_t>(q.Int(0)) : 0;
}

// Rows kept aside for this save are not deleted.
void SqliteChunkRows::DeleteChunks(const std::string& save) {
  Database::Statement q(db_, "DELETE FROM voxel_chunks WHERE save = ?");
  q.Bind(1, save);
  q.Step();
}

namespace {
void CreateAsideTable(Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks_unreadable ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL, reason TEXT NOT NULL,"
      " UNIQUE (save, x, y, z, revision, data))");
}
}  // namespace

// Adds a copy and leaves the main table alone. The same chunk with the same revision and bytes is
// ignored the second time, even with another reason, so the first reason stays; different bytes
// make a new row.
void SqliteChunkRows::KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) {
  CreateAsideTable(db_);
  Database::Statement q(db_,
                        "INSERT OR IGNORE INTO voxel_chunks_unreadable (save, x, y, z, revision, data, reason)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.Bind(1, save).Bind(2, std::int64_t{row.at.x}).Bind(3, std::int64_t{row.at.y}).Bind(4, std::int64_t{row.at.z});
  q.Bind(5, static_cast<std::int64_t>(row.revision)).BindBlob(6, row.data.data(), row.data.size()).Bind(7, reason);
  q.Step();
}

std::vector<std::pair<ChunkRow, std::string>> SqliteChunkRows::ChunksKeptAside(const std::string& save,
                                                                               ChunkKey at) const {
  std::vector<std::pair<ChunkRow, std::string>> out;
  // Selecting from a table that does not exist is an error in SQLite, and this const method does
  // not create it, so an absent table means an empty result.
  Database::Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE name = 'voxel_chunks_unreadable'");
  if (!exists.Step()) return out;
  // Sorting by rowid returns the copies in the order they were added.
  Database::Statement q(db_,
                        "SELECT revision, data, reason FROM voxel_chunks_unreadable WHERE save = ? AND x = ? AND"
                        " y = ? AND z = ? ORDER BY rowid");
  q.Bind(1, save).Bind(2, std::int64_t{at.x}).Bind(3, std::int64_t{at.y}).Bind(4, std::int64_t{at.z});
  while (q.Step()) {
    ChunkRow row;
    row.at = at;
    row.revision = static_cast<std::uint64_t>(q.Int(0));
    row.data = q.Blob(1);
    out.emplace_back(std::move(row), q.Text(2));
  }
  return out;
}

}  // namespace engine
