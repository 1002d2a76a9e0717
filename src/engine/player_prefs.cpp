#include "engine/player_prefs.h"

#include <algorithm>
#include <string>

namespace engine {

KeyValueStore::KeyValueStore(Storage& storage) : db_(storage) {}

void KeyValueStore::Write(const std::string& key, const PrefValue& value) {
  StorageTransaction tx(db_);
  db_.PutPref(key, value);
  for (auto& [id, writer] : companions_) writer(db_);
  tx.Commit();
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) {
  Write(key, {PrefKind::String, 0, 0, value});
}
void KeyValueStore::SetInt(const std::string& key, int value) {
  Write(key, {PrefKind::Int, value, double(value), std::to_string(value)});
}
void KeyValueStore::SetFloat(const std::string& key, float value) {
  Write(key, {PrefKind::Float, std::int64_t(value), double(value), {}});
}

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
  auto v = db_.GetPref(key);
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

void KeyValueStore::DeleteKey(const std::string& key) { db_.DeletePref(key); }

std::vector<std::string> KeyValueStore::Keys() const { return db_.PrefKeys(); }

int KeyValueStore::AddCompanionWriter(CompanionWriter writer) {
  companions_.emplace_back(next_companion_, std::move(writer));
  return next_companion_++;
}

void KeyValueStore::RemoveCompanionWriter(int id) {
  companions_.erase(std::remove_if(companions_.begin(), companions_.end(), [id](const auto& c) { return c.first == id; }),
                    companions_.end());
}

}  // namespace engine
