/*
 * Keeps events in arrival order in memory, so the oldest are at the front and nothing outlasts the
 * process. Counts beyond the size are cut to it.
 */
#include "engine/analytics/outbox.h"

#include <algorithm>
#include <set>

namespace engine::analytics {

std::vector<OutboxEntry> MemoryOutbox::Oldest(std::size_t count) const {
  const auto n = std::min(count, entries_.size());
  return {entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(n)};
}

void MemoryOutbox::Remove(const std::vector<std::string>& uuids) {
  // Uuids that are not held are simply ignored, and the remaining events keep their order.
  const std::set<std::string> gone(uuids.begin(), uuids.end());
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [&](const auto& e) { return gone.count(e.uuid); }),
                 entries_.end());
}

void MemoryOutbox::DropOldest(std::size_t count) {
  entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(std::min(count, entries_.size())));
}

}  // namespace engine::analytics
