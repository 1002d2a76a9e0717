/*
 * Applies each write to the live data at once, so reads see it before the commit, and records an
 * undo step and an entry in pending_ beside it. Nested levels only move depth_: the outermost
 * Commit hands pending_ to OnCommit and then forgets both lists, while the outermost Rollback runs
 * the undo steps. Parts join the same two lists through WritePart.
 */
#include "engine/storage/memory_storage.h"

#include <algorithm>

namespace engine {

void MemoryStorage::Begin() { ++depth_; }

void MemoryStorage::Commit() {
  if (depth_ == 0) throw StorageError(name_ + ": commit without a transaction");
  if (depth_ > 1) {
    --depth_;
    return;
  }
  // An inner rollback leaves its changes in place until the outermost level ends, so committing
  // here would publish them. Begin, Begin, Rollback gives depth_ 1 with spoiled_ set: this throws,
  // and the outer Rollback then undoes everything and clears the mark.
  if (spoiled_) throw StorageError(name_ + ": a part of this save failed and was rolled back");
  OnCommit(pending_);  // throws with the transaction still open
  // Only a commit that wrote something ends a failure episode: one that found
  // nothing to write proves nothing about the storage.
  const bool wrote = !pending_.empty();
  pending_.clear();
  undo_.clear();
  depth_ = 0;
  if (wrote) EndSaveFailureEpisode();
}

void MemoryStorage::Rollback() noexcept {
  if (depth_ == 0) return;
  if (--depth_ > 0) {
    spoiled_ = true;
    return;
  }
  spoiled_ = false;
  // Newest first: if a key went from 1 to 2 to 3, the steps restore 2 and then 1; oldest first
  // would end at 2.
  for (auto it = undo_.rbegin(); it != undo_.rend(); ++it) (*it)();
  undo_.clear();
  pending_.clear();
}

void MemoryStorage::Write(Change change) {
  StorageTransaction tx(*this);
  Apply(change);
  pending_.push_back(std::move(change));
  tx.Commit();
}

void MemoryStorage::Preload(const Change& change) {
  Apply(change);
  // Needs no transaction open, because this would drop that transaction's undo steps too.
  undo_.clear();
}

void MemoryStorage::Apply(const Change& c) {
  switch (c.what) {
    case Change::What::PutPref:
    case Change::What::DeletePref: {
      auto it = prefs_.find(c.key);
      std::optional<PrefValue> before;
      if (it != prefs_.end()) before = it->second;
      // The step holds its own copies of the key and the old value; an empty `before` means the
      // key was new, so undoing erases it.
      undo_.push_back([this, key = c.key, before] {
        if (before)
          prefs_[key] = *before;
        else
          prefs_.erase(key);
      });
      if (c.what == Change::What::PutPref)
        prefs_[c.key] = c.pref;
      else
        prefs_.erase(c.key);
      break;
    }
    case Change::What::Part:
      break;  // applied by the part (WritePart)
  }
}

void MemoryStorage::PutPref(const std::string& key, const PrefValue& value) {
  Write({Change::What::PutPref, key, value, {}});
}

std::optional<PrefValue> MemoryStorage::GetPref(const std::string& key) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return std::nullopt;
  return it->second;
}

void MemoryStorage::DeletePref(const std::string& key) { Write({Change::What::DeletePref, key, {}, {}}); }

std::vector<std::string> MemoryStorage::PrefKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : prefs_) keys.push_back(key);
  return keys;
}

std::string MemoryStorage::PrefKindOf(const std::string& key) const {
  auto it = prefs_.find(key);
  if (it == prefs_.end()) return {};
  // Values only come in through PutPref, so the value always is of its kind;
  // a mark outside the three is still told as what it is.
  switch (it->second.kind) {
    case PrefKind::String:
      return "text";
    case PrefKind::Int:
      return "int";
    case PrefKind::Float:
      return "float";
  }
  return "kind " + std::to_string(static_cast<int>(it->second.kind)) + " holding a text";
}

void MemoryStorage::CopyPref(const std::string& from, const std::string& to) {
  auto it = prefs_.find(from);
  if (it == prefs_.end()) throw StorageError(name_ + ": no row \"" + from + "\" to copy");
  PutPref(to, PrefValue(it->second));
}

std::vector<StoragePart*> MemoryStorage::Parts() {
  std::vector<StoragePart*> out;
  for (const auto& part : parts_) out.push_back(part.get());
  return out;
}

void MemoryStorage::WritePart(std::shared_ptr<const PartChange> change, const std::function<void()>& apply,
                              std::function<void()> undo) {
  StorageTransaction tx(*this);
  apply();
  // Recorded only once `apply` has returned, so an `apply` that throws must leave its part as it
  // found it.
  undo_.push_back(std::move(undo));
  pending_.push_back({Change::What::Part, {}, {}, std::move(change)});
  tx.Commit();
}

}  // namespace engine
