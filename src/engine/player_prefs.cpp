/*
 * Writes preferences through to the store and tells listeners which keys to read again. A Set puts
 * its value in unsaved_, then Flush writes everything waiting there together with the companions'
 * data in one transaction. Values leave unsaved_ only after an outermost commit; inside someone
 * else's transaction they stay until EndOuterTransaction reports how it ended. Getters read the
 * store and not unsaved_, so after a failed Set they still return the old value.
 */
#include "engine/player_prefs.h"

#include <algorithm>
#include <string>

#include "engine/engine.h"

namespace engine {

KeyValueStore::KeyValueStore(Storage& storage, ChangeEvent* changed) : db_(storage), changed_(changed) {}

void KeyValueStore::Write(const std::string& key, PrefValue value) {
  unsaved_[key] = std::move(value);
  Flush();
}

std::vector<std::string> KeyValueStore::UnsavedKeys() const {
  std::vector<std::string> keys;
  // Without listeners the list stays empty, which spares copying the keys on every write.
  if (!changed_ || !changed_->HasListeners()) return keys;
  keys.reserve(unsaved_.size());
  for (const auto& [key, value] : unsaved_) keys.push_back(key);
  return keys;
}

void KeyValueStore::Announce(const std::vector<std::string>& keys) const {
  if (!changed_) return;
  for (const std::string& key : keys) changed_->Invoke(key);
}

// The keys are collected first because a successful write empties unsaved_.
void KeyValueStore::Flush() {
  // Told whether the write held or not: after a failed one the store holds
  // the old value, and a reader that kept the new one must read again.
  const std::vector<std::string> keys = UnsavedKeys();
  try {
    FlushUnsaved();
  } catch (...) {
    Announce(keys);
    throw;
  }
  Announce(keys);
}

void KeyValueStore::FlushUnsaved() {
  // Must be read before tx opens a transaction of its own.
  const bool outer = !db_.InTransaction();
  StorageTransaction tx(db_);
  for (const auto& [key, value] : unsaved_) db_.PutPref(key, value);
  // A writer that throws skips the commit and leaves unsaved_ whole for the next try. Writers must
  // not add or remove companions, as this loop is walking the list.
  for (auto& [id, writer] : companions_) writer(db_);
  tx.Commit();
  // A commit inside an outer transaction can still be rolled back with it, so the values are kept
  // and only marked as carried.
  if (outer)
    unsaved_.clear();
  else
    carried_ = true;
}

// Example: a Set inside an outer transaction leaves carried_ true. If that rolls back, the key is
// announced again and its value waits for the next write; if it commits, unsaved_ is emptied.
void KeyValueStore::EndOuterTransaction(bool committed) {
  const bool takenBack = carried_ && !committed;
  if (committed && carried_) unsaved_.clear();
  carried_ = false;
  if (takenBack) Announce(UnsavedKeys());
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  Write(key, {PrefKind::String, 0, 0, value});
}
void KeyValueStore::SetInt(const std::string& key, int value) {
  // 7 is stored as 7, 7.0 and "7".
  Write(key, {PrefKind::Int, value, double(value), std::to_string(value)});
}
void KeyValueStore::SetFloat(const std::string& key, float value) {
  // 2.75 is stored as 2 and 2.75, with no text.
  Write(key, {PrefKind::Float, std::int64_t(value), double(value), {}});
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
  auto v = db_.GetPref(key);
  // The kind must match exactly: a key written by SetInt gives the fallback here, although its row
  // was given text too.
  return v && v->kind == PrefKind::String ? v->text : fallback;
}

int KeyValueStore::GetInt(const std::string& key, int fallback) const {
  auto v = db_.GetPref(key);
  return v && v->kind == PrefKind::Int ? static_cast<int>(v->i) : fallback;
}

float KeyValueStore::GetFloat(const std::string& key, float fallback) const {
  auto v = db_.GetPref(key);
  return v && v->kind == PrefKind::Float ? static_cast<float>(v->f) : fallback;
}

bool KeyValueStore::HasKey(const std::string& key) const { return db_.GetPref(key).has_value(); }

void KeyValueStore::DeleteKey(const std::string& key) {
  db_.DeletePref(key);
  Announce({key});
}

std::string KeyValueStore::KindOf(const std::string& key) const { return db_.PrefKindOf(key); }

void KeyValueStore::CopyRow(const std::string& from, const std::string& to) {
  {
    // The inner block ends the transaction before listeners are told.
    StorageTransaction tx(db_);
    db_.CopyPref(from, to);
    tx.Commit();
  }
  Announce({to});
}

std::vector<std::string> KeyValueStore::Keys() const { return db_.PrefKeys(); }

int KeyValueStore::AddCompanionWriter(CompanionWriter writer) {
  companions_.emplace_back(next_companion_, std::move(writer));
  // Ids count up from 1 and are not reused after a removal, so an old id cannot remove a newer
  // writer.
  return next_companion_++;
}

void KeyValueStore::RemoveCompanionWriter(int id) {
  companions_.erase(
      std::remove_if(companions_.begin(), companions_.end(), [id](const auto& c) { return c.first == id; }),
      companions_.end());
}

// ---- the facade over the running engine's store

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { Store().SetString(key, value); }
void PlayerPrefs::SetInt(const std::string& key, int value) { Store().SetInt(key, value); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { Store().SetFloat(key, value); }
std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
  return Store().GetString(key, fallback);
}
int PlayerPrefs::GetInt(const std::string& key, int fallback) { return Store().GetInt(key, fallback); }
float PlayerPrefs::GetFloat(const std::string& key, float fallback) { return Store().GetFloat(key, fallback); }
bool PlayerPrefs::HasKey(const std::string& key) { return Store().HasKey(key); }
void PlayerPrefs::DeleteKey(const std::string& key) { Store().DeleteKey(key); }
// Looked up on each call, so no reference to an engine's store is kept here.
KeyValueStore& PlayerPrefs::Store() { return Engine::Instance().prefs(); }

}  // namespace engine
