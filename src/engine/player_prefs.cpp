#include "engine/player_prefs.h"

#include <algorithm>
#include <charconv>
#include <string>

#include "engine/engine.h"

namespace engine {

KeyValueStore::KeyValueStore(Database& db) : db_(db) {
  db_.Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)");
}

void KeyValueStore::Write(const std::string& key, Kind kind, const std::string& text, std::int64_t i, double f) {
  Database::Transaction tx(db_);
  Database::Statement st(db_, "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
                              "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  st.Bind(1, key).Bind(2, static_cast<std::int64_t>(kind));
  if (kind == Kind::Int)
    st.Bind(3, i);
  else if (kind == Kind::Float)
    st.Bind(3, f);
  else
    st.Bind(3, std::string_view(text));
  st.Step();
  for (auto& [id, writer] : companions_) writer(db_);
  tx.Commit();
}

std::optional<std::pair<KeyValueStore::Kind, std::string>> KeyValueStore::Read(const std::string& key) const {
  Database::Statement st(db_, "SELECT kind, value FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return std::nullopt;
  return std::make_pair(static_cast<Kind>(st.Int(0)), st.Text(1));
}

void KeyValueStore::SetString(const std::string& key, const std::string& value) { Write(key, Kind::String, value, 0, 0); }
void KeyValueStore::SetInt(const std::string& key, int value) { Write(key, Kind::Int, {}, value, 0); }
void KeyValueStore::SetFloat(const std::string& key, float value) { Write(key, Kind::Float, {}, 0, value); }

std::string KeyValueStore::GetString(const std::string& key, const std::string& fallback) const {
  auto v = Read(key);
  return v && v->first == Kind::String ? v->second : fallback;
}

int KeyValueStore::GetInt(const std::string& key, int fallback) const {
  Database::Statement st(db_, "SELECT value FROM prefs WHERE key = ?1 AND kind = 0");
  st.Bind(1, key);
  return st.Step() ? static_cast<int>(st.Int(0)) : fallback;
}

float KeyValueStore::GetFloat(const std::string& key, float fallback) const {
  Database::Statement st(db_, "SELECT value FROM prefs WHERE key = ?1 AND kind = 1");
  st.Bind(1, key);
  return st.Step() ? static_cast<float>(st.Double(0)) : fallback;
}

bool KeyValueStore::HasKey(const std::string& key) const { return Read(key).has_value(); }

void KeyValueStore::DeleteKey(const std::string& key) {
  Database::Statement st(db_, "DELETE FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  st.Step();
}

std::string KeyValueStore::KindOf(const std::string& key) const {
  Database::Statement st(db_, "SELECT kind, typeof(kind), typeof(value) FROM prefs WHERE key = ?1");
  st.Bind(1, key);
  if (!st.Step()) return {};
  const std::string markType = st.Text(1);
  const std::string valueType = st.Text(2);
  const std::int64_t mark = st.Int(0);
  if (markType == "integer") {
    if (mark == static_cast<int>(Kind::String) && valueType == "text") return "text";
    if (mark == static_cast<int>(Kind::Int) && valueType == "integer") return "int";
    if (mark == static_cast<int>(Kind::Float) && (valueType == "real" || valueType == "integer")) return "float";
  }
  const std::string shownMark = markType == "integer" ? std::to_string(mark) : "'" + st.Text(0).substr(0, 40) + "'";
  return "kind " + shownMark + " holding " + (valueType == "integer" ? "an integer" : "a " + valueType);
}

void KeyValueStore::CopyRow(const std::string& from, const std::string& to) {
  Database::Transaction tx(db_);
  Database::Statement st(db_, "INSERT INTO prefs (key, kind, value) SELECT ?2, kind, value FROM prefs WHERE key = ?1");
  st.Bind(1, from).Bind(2, to);
  st.Step();
  if (sqlite3_changes(db_.handle()) != 1) throw StorageError("preferences: no row \"" + from + "\" to copy");
  tx.Commit();
}

std::vector<std::string> KeyValueStore::Keys() const {
  std::vector<std::string> keys;
  Database::Statement st(db_, "SELECT key FROM prefs ORDER BY key");
  while (st.Step()) keys.push_back(st.Text(0));
  return keys;
}

int KeyValueStore::AddCompanionWriter(CompanionWriter writer) {
  companions_.emplace_back(next_companion_, std::move(writer));
  return next_companion_++;
}

void KeyValueStore::RemoveCompanionWriter(int id) {
  companions_.erase(std::remove_if(companions_.begin(), companions_.end(), [id](const auto& c) { return c.first == id; }),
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
KeyValueStore& PlayerPrefs::Store() { return Engine::Instance().prefs(); }

}  // namespace engine
