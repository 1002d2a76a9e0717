/*
 * Stores preferences and voxel chunks through one SQLite connection, and opens the save file for a
 * game run even when it is busy, read-only, failing or damaged. Each operation prepares its own
 * statement on db_, so it falls inside whatever transaction open_ holds at the time. Chunk rows
 * need PrepareChunks first, while the table for unreadable chunks is made when one is kept aside.
 * OpenPlatformStorageForGame repeats its checks and the opening until it has a writable store, or
 * settles for one that cannot save and a notice saying why.
 */
#include "engine/storage/sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/debug_log.h"
#include "engine/store_recovery.h"

namespace engine {

SqliteStorage::SqliteStorage(const std::string& path) : SqliteStorage(std::make_unique<Database>(path)) {}

SqliteStorage::SqliteStorage(std::unique_ptr<Database> db) : db_(std::move(db)) {
  // `value` has no declared type, so SQLite keeps each value in the type it was bound with.
  // PrefKindOf depends on this to compare the stored type with the mark in `kind`.
  db_->Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
}

SqliteStorage::~SqliteStorage() {
  while (!open_.empty()) open_.pop_back();  // innermost first, as the scopes would
}

// One entry for each open level, innermost last; Commit and Rollback act on the last one only.
void SqliteStorage::Begin() { open_.push_back(std::make_unique<Database::Transaction>(*db_)); }

void SqliteStorage::Commit() {
  if (open_.empty()) throw StorageError(Describe() + ": commit without a transaction");
  open_.back()->Commit();  // throws with the transaction still open
  open_.pop_back();
}

void SqliteStorage::Rollback() noexcept {
  // Dropping a Transaction that was not committed is what rolls it back, so this relies on its
  // destructor. After a failed Commit the entry is still here to be dropped.
  if (!open_.empty()) open_.pop_back();
}

void SqliteStorage::PutPref(const std::string& key, const PrefValue& value) {
  Database::Statement st(*db_,
                         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                         "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  st.Bind(1, key).Bind(2, static_cast<std::int64_t>(value.kind));
  // The kind picks the SQL type that is bound; a kind that is neither Int nor Float is written as
  // text.
  if (value.kind == PrefKind::Int)
    st.Bind(3, value.i);
  else if (value.kind == PrefKind::Float)
    st.Bind(3, value.f);
  else
    st.Bind(3, std::string_view(value.text));
  st.Step();
}

std::optional<PrefValue> SqliteStorage::GetPref(const std::string& key) const {
  Database::Statement st(*db_, "SELECT kind, value, typeof(kind) FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return std::nullopt;
  PrefValue v;
  // A mark that is no number is no kind: typed reads take their fallback.
  v.kind = st.Text(2) == "integer" ? static_cast<PrefKind>(st.Int(0)) : static_cast<PrefKind>(0xff);
  // The value is read in all three forms whatever the kind says; v.kind tells the caller which one
  // counts.
  v.i = st.Int(1);
  v.f = st.Double(1);
  v.text = st.Text(1);
  return v;
}

void SqliteStorage::DeletePref(const std::string& key) {
  Database::Statement st(*db_, "DELETE FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  st.Step();
}

std::vector<std::string> SqliteStorage::PrefKeys() const {
  std::vector<std::string> keys;
  Database::Statement st(*db_, "SELECT key FROM prefs ORDER BY key");
  while (st.Step()) keys.push_back(st.Text(0));
  return keys;
}

std::string SqliteStorage::PrefKindOf(const std::string& key) const {
  Database::Statement st(*db_, "SELECT kind, typeof(kind), typeof(value) FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return {};
  const std::string markType = st.Text(1);
  const std::string valueType = st.Text(2);
  const std::int64_t mark = st.Int(0);
  // A plain name is given only when mark and stored type agree. A Float mark also accepts an
  // integer, since a whole number reads back as a float, but an Int mark over 2.5 falls through to
  // the text below and ends in "holding a real".
  if (markType == "integer") {
    if (mark == static_cast<int>(PrefKind::String) && valueType == "text") return "text";
    if (mark == static_cast<int>(PrefKind::Int) && valueType == "integer") return "int";
    if (mark == static_cast<int>(PrefKind::Float) && (valueType == "real" || valueType == "integer")) return "float";
  }
  // A mark that is not an integer is quoted and cut to 40 bytes, so a long stray text cannot flood
  // the message.
  const std::string shownMark = markType == "integer" ? std::to_string(mark) : "'" + st.Text(0).substr(0, 40) + "'";
  return "kind " + shownMark + " holding " + (valueType == "integer" ? "an integer" : "a " + valueType);
}

void SqliteStorage::CopyPref(const std::string& from, const std::string& to) {
  // Copying inside SQL keeps mark and value exactly as stored, even a pair that does not match,
  // which a GetPref and PutPref round trip could change. There is no conflict clause, so `to` must
  // not exist yet: an existing key fails the insert.
  Database::Statement st(*db_, "INSERT INTO prefs (key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1");
  st.Bind(1, from).Bind(2, to);
  st.Step();
  // The SELECT yields no row when `from` is missing, and the insert then succeeds with 0 changes;
  // only this count reveals it.
  if (sqlite3_changes(db_->handle()) != 1) throw StorageError("preferences: no row \"" + from + "\" to copy");
}

// The constructor does not make this table, so call this before the other chunk methods. The key
// begins with `save`, which lets SQLite find one save's rows through the key's index.
void SqliteStorage::PrepareChunks() {
  db_->Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL,"
      " PRIMARY KEY (save, x, y, z))");
}

void SqliteStorage::PutChunk(const std::string& save, const ChunkRow& row) {
  // An update in place: REPLACE deletes and reinserts, rewriting the key's
  // index page on every save as well.
  Database::Statement q(*db_,
                        "INSERT INTO voxel_chunks (save, x, y, z, revision, data) VALUES (?, ?, ?, ?, ?, ?)"
                        " ON CONFLICT (save, x, y, z) DO UPDATE SET revision = excluded.revision,"
                        " data = excluded.data");
  q.Bind(1, save).Bind(2, std::int64_t{row.at.x}).Bind(3, std::int64_t{row.at.y}).Bind(4, std::int64_t{row.at.z});
  // SQLite integers are signed, so the revision is cast here and cast back on reading, which keeps
  // its bits. The order MaxChunkRevision relies on holds for revisions below 2^63.
  q.Bind(5, static_cast<std::int64_t>(row.revision)).BindBlob(6, row.data.data(), row.data.size());
  q.Step();
}

std::optional<std::uint64_t> SqliteStorage::ChunkRevision(const std::string& save, ChunkKey at) const {
  Database::Statement q(*db_, "SELECT revision FROM voxel_chunks WHERE save = ? AND x = ? AND y = ? AND z = ?");
  q.Bind(1, save).Bind(2, std::int64_t{at.x}).Bind(3, std::int64_t{at.y}).Bind(4, std::int64_t{at.z});
  if (!q.Step()) return std::nullopt;
  return static_cast<std::uint64_t>(q.Int(0));
}

void SqliteStorage::ForEachChunk(const std::string& save, const std::function<void(ChunkRow&)>& visit) const {
  // Read whole before visiting: a visitor may write (keep a row aside), which
  // must not happen while the read statement is open.
  std::vector<ChunkRow> rows;
  {
    Database::Statement q(*db_, "SELECT x, y, z, revision, data FROM voxel_chunks WHERE save = ? ORDER BY y, z, x");
    q.Bind(1, save);
    while (q.Step()) {
      ChunkRow row;
      row.at = {static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1)), static_cast<int>(q.Int(2))};
      row.revision = static_cast<std::uint64_t>(q.Int(3));
      row.data = q.Blob(4);
      rows.push_back(std::move(row));
    }
  }
  // Rows come in y, z, x order, x changing fastest. The visitor gets a mutable row and may move
  // its data out, as the list is dropped afterwards.
  for (ChunkRow& row : rows) visit(row);
}

std::uint64_t SqliteStorage::MaxChunkRevision() const {
  // Looks across all saves, not one. MAX over an empty table is NULL, which COALESCE turns into 0.
  Database::Statement q(*db_, "SELECT COALESCE(MAX(revision), 0) FROM voxel_chunks");
  return q.Step() ? static_cast<std::uint64_t>(q.Int(0)) : 0;
}

void SqliteStorage::DeleteChunks(const std::string& save) {
  // Rows kept aside for this save live in another table and stay.
  Database::Statement q(*db_, "DELETE FROM voxel_chunks WHERE save = ?");
  q.Bind(1, save);
  q.Step();
}

namespace {
// The data is part of the unique key, so two different blobs for the same place and revision are
// both kept.
void CreateAsideTable(Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS voxel_chunks_unreadable ("
      " save TEXT NOT NULL, x INTEGER NOT NULL, y INTEGER NOT NULL, z INTEGER NOT NULL,"
      " revision INTEGER NOT NULL, data BLOB NOT NULL, reason TEXT NOT NULL,"
      " UNIQUE (save, x, y, z, revision, data))");
}
}  // namespace

void SqliteStorage::KeepChunkAside(const std::string& save, const ChunkRow& row, const std::string& reason) {
  CreateAsideTable(*db_);
  // Keeping an identical row again is ignored, and the reason given the first time stays, because
  // `reason` is not in the unique key.
  Database::Statement q(*db_,
                        "INSERT OR IGNORE INTO voxel_chunks_unreadable (save, x, y, z, revision, data, reason)"
                        " VALUES (?, ?, ?, ?, ?, ?, ?)");
  q.Bind(1, save).Bind(2, std::int64_t{row.at.x}).Bind(3, std::int64_t{row.at.y}).Bind(4, std::int64_t{row.at.z});
  q.Bind(5, static_cast<std::int64_t>(row.revision)).BindBlob(6, row.data.data(), row.data.size()).Bind(7, reason);
  q.Step();
}

std::vector<std::pair<ChunkRow, std::string>> SqliteStorage::ChunksKeptAside(const std::string& save,
                                                                             ChunkKey at) const {
  std::vector<std::pair<ChunkRow, std::string>> out;
  Database::Statement exists(*db_, "SELECT 1 FROM sqlite_master WHERE name = 'voxel_chunks_unreadable'");
  // A statement naming a missing table cannot be prepared, so the table is looked up first; with
  // nothing ever kept aside the result is empty.
  if (!exists.Step()) return out;
  Database::Statement q(*db_,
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
  // Tests the store's own type, so a RefusingStorage around an SQLite store ends in the throw
  // below.
  if (auto* sqlite = dynamic_cast<SqliteStorage*>(&storage)) return sqlite->database();
  throw StorageError(storage.Describe() + " is not an SQLite file");
}

std::unique_ptr<Storage> OpenPlatformStorage(const std::string& dataDir) {
  // Opens directly, without the damage check, retries and read-only fallback of
  // OpenPlatformStorageForGame; errors go to the caller.
  return std::make_unique<SqliteStorage>(dataDir + "/tombeck.db");
}

// An empty notice in the result means the store can save; otherwise the notice holds the reason
// for the player. It throws StorageError only when even the empty substitute store cannot be
// opened.
GameStorage OpenPlatformStorageForGame(const std::string& dataDir, double busyWaitSeconds) {
  const std::string path = dataDir + "/tombeck.db";
  auto unsavable = [&](const std::string& why) {
    GameStorage out;
    out.notice = "Progress cannot be saved: " + why + ". It would be saved in " + path + ".";
    // The saved game read-only, so the player still sees it; else an empty store.
    for (const std::string& from : {NotAFileProblem(path).empty() ? path : std::string(), std::string()}) {
      try {
        out.storage = std::make_unique<SqliteStorage>(
            Database::OpenUnsavable(from, "progress cannot be saved this run (see the storage notice)"));
        break;
      } catch (const StorageError&) {
        // Failing to read the saved game moves on to the empty store; when the empty store fails
        // too, nothing is left to try.
        if (from.empty()) throw;
      }
    }
    return out;
  };
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(busyWaitSeconds);
  auto pause = std::chrono::milliseconds(50);
  bool movedAside = false;
  // An error of the disk (a read or write that failed) is tried again a few
  // times; one that stays means this run cannot save, never that the file is damaged.
  constexpr int kDiskAttempts = 3;
  int diskErrors = 0;
  int damageSeen = 0;
  auto again = [&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    // With 3 attempts the first two calls return true and the third false. The count covers failed
    // opens and failed read-backs together and is not reset in between.
    return ++diskErrors < kDiskAttempts;
  };
  for (;;) {
    std::string damage;
    bool certain = false;  // not a file at all: no read can change that
    try {
      std::filesystem::create_directories(dataDir);
      if (damage = NotAFileProblem(path); damage.empty()) {
        // Checked read-only first: opening for writing turns on the journal,
        // which changes the file, and a damaged file is kept as it was.
        if (std::filesystem::exists(path)) damage = DamageProblem(*Database::OpenReadOnly(path));
      } else {
        certain = true;
      }
      if (damage.empty()) {
        auto storage = std::make_unique<SqliteStorage>(path);
        // SQLite can open a write-protected file without an error, so a successful open does not
        // yet prove that saving works.
        if (sqlite3_db_readonly(storage->database().handle(), "main") == 1) {
          // Closes this connection before unsavable opens the same file again.
          storage.reset();
          return unsavable("the save file can only be read");
        }
        return {std::move(storage), {}};
      }
    } catch (const StorageError& e) {
      // The wait doubles from 50 ms up to 800 ms and is taken only if it ends before the deadline.
      // With 1 second allowed and quick opens it sleeps 50, 100, 200 and 400 ms; the next 800
      // would pass the deadline, so the error is handled below.
      if (IsBusy(e) && std::chrono::steady_clock::now() + pause < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(800));
        continue;
      }
      if (!IsDamage(e)) {
        // AlreadyRetried is asked first, so such an error skips both the extra sleep and the
        // count.
        if (!AlreadyRetried(e) && again()) continue;
        return unsavable(UnsavableReason(e));
      }
      // Damage thrown while opening or checking joins the damage reported by the checks above and
      // is confirmed the same way.
      damage = e.what();
    } catch (const std::filesystem::filesystem_error& e) {
      return unsavable("the data folder cannot be used (" + e.code().message() + ")");
    }
    if (!certain) {
      // Damage only when the file reads back whole and its check fails twice:
      // a read that failed on the way looks like damage to SQLite's check.
      if (const std::string unreadable = ReadBackProblem(path); !unreadable.empty()) {
        if (again()) continue;
        return unsavable("the disk reports an error reading the saved game (" + unreadable + ")");
      }
      // The first sighting repeats the whole pass, and only the second goes on to move the file. A
      // path that is certainly not a file skips this.
      if (++damageSeen < 2) continue;
    }
    // Damage: move it aside once; a fresh file that is damaged too is not ours to fix.
    if (movedAside) return unsavable("the new save file is unusable too (" + damage + ")");
    try {
      const std::string aside = MoveAside(path);
      Debug::LogError("storage: the saved game " + path + " is damaged (" + damage + "); moved to " + aside +
                      " and a new one started");
    } catch (const StorageError& e) {
      // If the file cannot be moved, no new one is started over it.
      return unsavable(e.what());
    }
    // The next pass finds nothing at `path` and creates a fresh store. The count starts again so
    // that damage in the new file is also confirmed twice before giving up.
    movedAside = true;
    damageSeen = 0;
  }
}

}  // namespace engine
