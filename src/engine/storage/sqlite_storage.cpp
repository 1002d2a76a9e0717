#include "engine/storage/sqlite_storage.h"

namespace engine {

SqliteStorage::SqliteStorage(const std::string& path) : db_(path) {
  db_.Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
}

SqliteStorage::~SqliteStorage() {
  while (!open_.empty()) open_.pop_back();  // innermost first, as the scopes would
}

void SqliteStorage::Begin() { open_.push_back(std::make_unique<Database::Transaction>(db_)); }

void SqliteStorage::Commit() {
  if (open_.empty()) throw StorageError(Describe() + ": commit without a transaction");
  open_.back()->Commit();  // throws with the transaction still open
  open_.pop_back();
}

void SqliteStorage::Rollback() noexcept {
  if (!open_.empty()) open_.pop_back();
}

void SqliteStorage::PutPref(const std::string& key, const PrefValue& value) {
  Database::Statement st(db_, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  st.Bind(1, key).Bind(2, static_cast<std::int64_t>(value.kind));
  if (value.kind == PrefKind::Int)
    st.Bind(3, value.i);
  else if (value.kind == PrefKind::Float)
    st.Bind(3, value.f);
  else
    st.Bind(3, std::string_view(value.text));
  st.Step();
}

std::optional<PrefValue> SqliteStorage::GetPref(const std::string& key) const {
  Database::Statement st(db_, "SELECT kind, value FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return std::nullopt;
  PrefValue v;
  v.kind = static_cast<PrefKind>(st.Int(0));
  v.i = st.Int(1);
  v.f = st.Double(1);
  v.text = st.Text(1);
  return v;
}

void SqliteStorage::DeletePref(const std::string& key) {
  Database::Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  st.Step();
}

std::vector<std::string> SqliteStorage::PrefKeys() const {
  std::vector<std::string> keys;
  Database::Statement st(db_, "SELECT key FROM prefs ORDER BY key");
  while (st.Step()) keys.push_back(st.Text(0));
  return keys;
}

void SqliteStorage::PrepareChunks() {
  db_.Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY (save, x, y, z))");
}

void SqliteStorage::PutChunk(const std::string& save, const ChunkRow& row) {
  Database::Statement q(
      db_, "INSERT OR REPLACE INTO voxel_chunks (save, x, y, z, revision, data) VALUES (?, ?, ?, ?, ?, ?)");
  q.Bind(1, save).Bind(2, std::int64_t{row.at.x}).Bind(3, std::int64_t{row.at.y}).Bind(4, std::int64_t{row.at.z});
  q.Bind(5, static_cast<std::int64_t>(row.revision)).BindBlob(6, row.data.data(), row.data.size());
  q.Step();
}

std::optional<std::uint64_t> SqliteStorage::ChunkRevision(const std::string& save, ChunkKey at) const {
  Database::Statement q(db_, "SELECT revision FROM voxel_chunks WHERE save = ? AND x = ? AND y = ? AND z = ?");
  q.Bind(1, save).Bind(2, std::int64_t{at.x}).Bind(3, std::int64_t{at.y}).Bind(4, std::int64_t{at.z});
  if (!q.Step()) return std::nullopt;
  return static_cast<std::uint64_t>(q.Int(0));
}

void SqliteStorage::ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const {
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

std::uint64_t SqliteStorage::MaxChunkRevision() const {
  Database::Statement q(db_, "SELECT COALESCE(MAX(revision), 0) FROM voxel_chunks");
  return q.Step() ? static_cast<std::uint64_t>(q.Int(0)) : 0;
}

void SqliteStorage::DeleteChunks(const std::string& save) {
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

void SqliteStorage::KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) {
  CreateAsideTable(db_);
  Database::Statement q(db_,
                        "INSERT OR IGNORE INTO voxel_chunks_unreadable (save, x, y, z, revision, data, reason)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.Bind(1, save).Bind(2, std::int64_t{row.at.x}).Bind(3, std::int64_t{row.at.y}).Bind(4, std::int64_t{row.at.z});
  q.Bind(5, static_cast<std::int64_t>(row.revision)).BindBlob(6, row.data.data(), row.data.size()).Bind(7, reason);
  q.Step();
}

std::vector<std::pair<ChunkRow, std::string>> SqliteStorage::ChunksKeptAside(const std::string& save,
                                                                              ChunkKey at) const {
  std::vector<std::pair<ChunkRow, std::string>> out;
  Database::Statement exists(db_, "SELECT 1 FROM sqlite_master WHERE name = 'voxel_chunks_unreadable'");
  if (!exists.Step()) return out;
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

Database& SqliteDatabaseOf(Storage& storage) {
  if (auto* sqlite = dynamic_cast<SqliteStorage*>(&storage)) return sqlite->database();
  throw StorageError(storage.Describe() + " is not an SQLite file");
}

std::unique_ptr<Storage> OpenPlatformStorage(const std::string& data_dir) {
  return std::make_unique<SqliteStorage>(data_dir + "/tombeck.db");
}

}  // namespace engine
