// The desktop's store (sqlite_storage.h): the rows of tombeck.db, and the
// file opened for the game's start whatever state it is in.
#include "platform/desktop/sqlite_storage.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "engine/debug_log.h"
#include "platform/desktop/sqlite_chunk_rows.h"
#include "platform/desktop/store_recovery.h"

namespace engine {

SqliteStorage::SqliteStorage(const std::string& path) : SqliteStorage(std::make_unique<Database>(path)) {}

SqliteStorage::SqliteStorage(std::unique_ptr<Database> db)
    : db_(std::move(db)), chunks_(std::make_unique<SqliteChunkRows>(*db_)) {
  db_->Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
}

std::vector<StoragePart*> SqliteStorage::Parts() { return {chunks_.get()}; }

SqliteStorage::~SqliteStorage() {
  while (!open_.empty()) open_.pop_back();  // innermost first, as the scopes would
}

void SqliteStorage::Begin() { open_.push_back(std::make_unique<Database::Transaction>(*db_)); }

void SqliteStorage::Commit() {
  if (open_.empty()) throw StorageError(Describe() + ": commit without a transaction");
  open_.back()->Commit();  // throws with the transaction still open
  open_.pop_back();
}

void SqliteStorage::Rollback() noexcept {
  if (!open_.empty()) open_.pop_back();
}

void SqliteStorage::PutPref(const std::string& key, const PrefValue& value) {
  Database::Statement st(*db_,
                         "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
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
  Database::Statement st(*db_, "SELECT kind, value, typeof(kind) FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return std::nullopt;
  PrefValue v;
  // A mark that is no number is no kind: typed reads take their fallback.
  v.kind = st.Text(2) == "integer" ? static_cast<PrefKind>(st.Int(0)) : static_cast<PrefKind>(0xff);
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
  if (markType == "integer") {
    if (mark == static_cast<int>(PrefKind::String) && valueType == "text") return "text";
    if (mark == static_cast<int>(PrefKind::Int) && valueType == "integer") return "int";
    if (mark == static_cast<int>(PrefKind::Float) && (valueType == "real" || valueType == "integer")) return "float";
  }
  const std::string shownMark = markType == "integer" ? std::to_string(mark) : "'" + st.Text(0).substr(0, 40) + "'";
  return "kind " + shownMark + " holding " + (valueType == "integer" ? "an integer" : "a " + valueType);
}

void SqliteStorage::CopyPref(const std::string& from, const std::string& to) {
  Database::Statement st(*db_, "INSERT INTO prefs (key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1");
  st.Bind(1, from).Bind(2, to);
  st.Step();
  if (sqlite3_changes(db_->handle()) != 1) throw StorageError("preferences: no row \"" + from + "\" to copy");
}

Database& SqliteDatabaseOf(Storage& storage) {
  if (auto* sqlite = dynamic_cast<SqliteStorage*>(&storage)) return sqlite->database();
  throw StorageError(storage.Describe() + " is not an SQLite file");
}

std::unique_ptr<Storage> OpenSqliteStorage(const std::string& dataDir) {
  return std::make_unique<SqliteStorage>(dataDir + "/tombeck.db");
}

GameStorage OpenSqliteStorageForGame(const std::string& dataDir, double busyWaitSeconds) {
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
        if (sqlite3_db_readonly(storage->database().handle(), "main") == 1) {
          storage.reset();
          return unsavable("the save file can only be read");
        }
        return {std::move(storage), {}};
      }
    } catch (const StorageError& e) {
      if (IsBusy(e) && std::chrono::steady_clock::now() + pause < deadline) {
        std::this_thread::sleep_for(pause);
        pause = std::min(pause * 2, std::chrono::milliseconds(800));
        continue;
      }
      if (!IsDamage(e)) {
        if (!AlreadyRetried(e) && again()) continue;
        return unsavable(UnsavableReason(e));
      }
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
      if (++damageSeen < 2) continue;
    }
    // Damage: move it aside once; a fresh file that is damaged too is not ours to fix.
    if (movedAside) return unsavable("the new save file is unusable too (" + damage + ")");
    try {
      const std::string aside = MoveAside(path);
      Debug::LogError("storage: the saved game " + path + " is damaged (" + damage + "); moved to " + aside +
                      " and a new one started");
    } catch (const StorageError& e) {
      return unsavable(e.what());
    }
    movedAside = true;
    damageSeen = 0;
  }
}

}  // namespace engine
