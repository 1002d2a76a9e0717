#pragma once
// The analytics outbox on the desktop: the table analytics_outbox of the
// game's SQLite file (one row per event, in the order recorded; the uuid
// unique) and analytics_outbox_state (the count the cap threw away). The
// tables are made with the first event kept, so a game that sends nothing
// writes nothing of them (the boot's first write stays the game's own); the
// store's other tables are not touched, and its start-up checks read only prefs.
//
// Statements join a transaction the store has open (an event recorded while
// the game saves lands with that save), else each is one of its own.
#include <memory>

#include "engine/analytics/outbox.h"
#include "engine/storage/storage.h"
#include "platform/desktop/database.h"

namespace engine {

// Makes the two tables when they are missing; throws StorageError.
void CreateAnalyticsOutboxTables(Database& db);

class SqliteOutbox : public analytics::Outbox {
 public:
  explicit SqliteOutbox(Database& db);
  void Add(const analytics::OutboxEntry& entry) override;
  std::vector<analytics::OutboxEntry> Oldest(std::size_t count) const override;
  void Remove(const std::vector<std::string>& uuids) override;
  void DropOldest(std::size_t count) override;
  std::size_t Size() const override;
  std::int64_t Dropped() const override;
  void SetDropped(std::int64_t count) override;

 private:
  bool Exists() const;
  void Prepare();

  Database& db_;
  mutable bool exists_ = false;
};

namespace analytics {
// The outbox in the desktop's file under `storage`; a memory one for any
// other store and for one that refuses its saves.
std::unique_ptr<Outbox> OpenSqliteOutbox(Storage& storage);
}  // namespace analytics

}  // namespace engine
