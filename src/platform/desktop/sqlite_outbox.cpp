/*
 * Keeps analytics events in a database table until they are removed by uuid or dropped as the
 * oldest. The tables are made by the first write, Add or SetDropped; until then the other methods
 * find nothing and return empty results or zero without creating anything. The number of dropped
 * events lives in a second table and is set by the caller, not by DropOldest.
 */
#include "platform/desktop/sqlite_outbox.h"

#include "platform/desktop/sqlite_storage.h"

namespace engine {

// With AUTOINCREMENT a seq is not used again even after its row is deleted, so ordering by seq is
// ordering by age.
void CreateAnalyticsOutboxTables(Database& db) {
  db.Exec(
      "CREATE TABLE IF NOT EXISTS analytics_outbox ("
      " seq INTEGER PRIMARY KEY AUTOINCREMENT, uuid TEXT NOT NULL UNIQUE, event TEXT NOT NULL)");
  db.Exec("CREATE TABLE IF NOT EXISTS analytics_outbox_state (name TEXT PRIMARY KEY, value INTEGER NOT NULL)");
}

SqliteOutbox::SqliteOutbox(Database& db) : db_(db) {}

bool SqliteOutbox::Exists() const {
  // Only a positive answer is remembered. While the table is missing each call looks again, since
  // it may be created elsewhere through CreateAnalyticsOutboxTables.
  if (!exists_) {
    Database::Statement st(db_, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'analytics_outbox'");
    exists_ = st.Step();
  }
  return exists_;
}

void SqliteOutbox::Prepare() {
  // Both tables are created together, so finding the first stands for both.
  if (Exists()) return;
  CreateAnalyticsOutboxTables(db_);
  exists_ = true;
}

void SqliteOutbox::Add(const analytics::OutboxEntry& entry) {
  Prepare();
  // A uuid already there is the same event: kept once.
  Database::Statement st(db_, "INSERT OR IGNORE INTO analytics_outbox (uuid, event) VALUES (?1, ?2)");
  st.Bind(1, entry.uuid).Bind(2, entry.event);
  st.Step();
}

std::vector<analytics::OutboxEntry> SqliteOutbox::Oldest(std::size_t count) const {
  std::vector<analytics::OutboxEntry> out;
  if (!Exists()) return out;
  Database::Statement st(db_, "SELECT uuid, event FROM analytics_outbox ORDER BY seq LIMIT ?1");
  st.Bind(1, static_cast<std::int64_t>(count));
  while (st.Step()) out.push_back({st.Text(0), st.Text(1)});
  return out;
}

void SqliteOutbox::Remove(const std::vector<std::string>& uuids) {
  if (uuids.empty() || !Exists()) return;
  // One transaction covers the whole batch, so it does not need a commit for each uuid.
  Database::Transaction tx(db_);
  Database::Statement st(db_, "DELETE FROM analytics_outbox WHERE uuid = ?1");
  for (const std::string& uuid : uuids) {
    st.Bind(1, uuid);
    st.Step();
    // The statement must be reset before it can be bound and run again for the next uuid.
    st.Reset();
  }
  tx.Commit();
}

// A count above the number of rows empties the table.
void SqliteOutbox::DropOldest(std::size_t count) {
  if (!Exists()) return;
  Database::Statement st(db_,
                         "DELETE FROM analytics_outbox WHERE seq IN (SELECT seq FROM analytics_outbox ORDER BY seq "
                         "LIMIT ?1)");
  st.Bind(1, static_cast<std::int64_t>(count));
  st.Step();
}

std::size_t SqliteOutbox::Size() const {
  if (!Exists()) return 0;
  Database::Statement st(db_, "SELECT COUNT(*) FROM analytics_outbox");
  return st.Step() ? static_cast<std::size_t>(st.Int(0)) : 0;
}

std::int64_t SqliteOutbox::Dropped() const {
  if (!Exists()) return 0;
  Database::Statement st(db_, "SELECT value FROM analytics_outbox_state WHERE name = 'dropped'");
  return st.Step() ? st.Int(0) : 0;
}

// Replaces the stored number and does not add to it, so the caller passes the new total.
void SqliteOutbox::SetDropped(std::int64_t count) {
  Prepare();
  Database::Statement st(db_,
                         "INSERT INTO analytics_outbox_state (name, value) VALUES ('dropped', ?1)"
                         " ON CONFLICT(name) DO UPDATE SET value = excluded.value");
  st.Bind(1, count);
  st.Step();
}

namespace analytics {
// The outbox shares the storage's own connection, so the storage must outlive it. Any storage
// other than SqliteStorage gets a MemoryOutbox.
std::unique_ptr<Outbox> OpenSqliteOutbox(Storage& storage) {
  // A store that refuses its saves keeps nothing of ours either.
  if (auto* sqlite = dynamic_cast<SqliteStorage*>(&storage); sqlite && sqlite->database().writesRefused().empty())
    return std::make_unique<SqliteOutbox>(sqlite->database());
  return std::make_unique<MemoryOutbox>();
}
}  // namespace analytics

}  // namespace engine
