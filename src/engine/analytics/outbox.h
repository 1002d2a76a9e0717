#pragma once
// Where analytics events wait until the capture server has acknowledged
// them: a table of the game's store on the desktop
// (platform/desktop/sqlite_outbox), the page's "analytics" store in the
// browser (platform/web/page_outbox), memory where neither can be had; the
// host's back-ends open it (HostBackends::OpenOutbox). Oldest first; an event is its uuid and its
// capture text (capture_format.h).
//
// The outbox also keeps how many events its cap threw away (the oldest go
// first), so that the count reaches the server with a later batch.
// Every failure to keep something throws StorageError.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace engine::analytics {

struct OutboxEntry {
  std::string uuid;
  std::string event;  // the capture JSON text
};

class Outbox {
 public:
  virtual ~Outbox() = default;
  virtual void Add(const OutboxEntry& entry) = 0;
  // The oldest `count` events, oldest first.
  virtual std::vector<OutboxEntry> Oldest(std::size_t count) const = 0;
  virtual void Remove(const std::vector<std::string>& uuids) = 0;
  // Throws the oldest `count` away.
  virtual void DropOldest(std::size_t count) = 0;
  virtual std::size_t Size() const = 0;
  virtual std::int64_t Dropped() const = 0;
  virtual void SetDropped(std::int64_t count) = 0;
};

class MemoryOutbox : public Outbox {
 public:
  void Add(const OutboxEntry& entry) override { entries_.push_back(entry); }
  std::vector<OutboxEntry> Oldest(std::size_t count) const override;
  void Remove(const std::vector<std::string>& uuids) override;
  void DropOldest(std::size_t count) override;
  std::size_t Size() const override { return entries_.size(); }
  std::int64_t Dropped() const override { return dropped_; }
  void SetDropped(std::int64_t count) override { dropped_ = count; }

 private:
  std::deque<OutboxEntry> entries_;
  std::int64_t dropped_ = 0;
};

}  // namespace engine::analytics
