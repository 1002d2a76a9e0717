#pragma once
// The key-value preference store: string, int and float values by key in the
// game's store (engine/storage). Every Set is one transaction, so a value is
// either written whole or not at all.
//
// Companion writers run inside the same transaction as every Set: the voxel
// world uses one so that the chunks a placement changed land together with
// the player document that speaks of them.
//
// A value is kept in memory until a commit is known to have stored it: a Set
// whose transaction failed (or whose outer transaction never committed) is
// written again with every later Set and with Flush, so the store only ever
// holds the values and the companions' writes of one moment together.
//
// Readers that keep a value (the host's frame keeps the dynamic resolution
// switch and the stored time of day) learn of a change through the event the
// store was made with: it is raised with the key of every value a Set or a
// Flush wrote, whether the write held or not (the reader then reads what the
// store holds), of every value an outer transaction took back, and after a
// DeleteKey or a CopyRow.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/event.h"
#include "engine/storage/storage.h"

namespace engine {

class KeyValueStore {
 public:
  using ChangeEvent = Event<const std::string&>;
  // `changed`, when given, hears of every key written (see above).
  explicit KeyValueStore(Storage& storage, ChangeEvent* changed = nullptr);

  void SetString(const std::string& key, const std::string& value);
  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  std::string GetString(const std::string& key, const std::string& fallback = "") const;
  int GetInt(const std::string& key, int fallback = 0) const;
  float GetFloat(const std::string& key, float fallback = 0) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  std::vector<std::string> Keys() const;

  // What the row under `key` holds, for readers that must not take a typed
  // read's fallback for the stored value: "text", "int" or "float" when the
  // kind mark and the stored value agree, otherwise a description such as
  // "kind 7 holding an integer"; empty when there is no row.
  std::string KindOf(const std::string& key) const;
  // Copies the row under `from` to `to` exactly as stored (kind mark and value
  // bytes), in one transaction; `to` must not exist yet. For keeping aside a
  // row that cannot be read as what it should be.
  void CopyRow(const std::string& from, const std::string& to);

  using CompanionWriter = std::function<void(Storage&)>;
  int AddCompanionWriter(CompanionWriter writer);
  void RemoveCompanionWriter(int id);

  Storage& storage() { return db_; }

  // Whether a value set is not known to be in the store yet.
  bool HasUnsaved() const { return !unsaved_.empty(); }
  // One transaction with the values not known stored and the companions'
  // writes (the world's save goes this way). Throws StorageError.
  void Flush();
  // The outer transaction a Set joined has ended: committed, so the values
  // it carried are stored, or not, so they are written again later.
  void EndOuterTransaction(bool committed);

 private:
  void Write(const std::string& key, PrefValue value);
  void FlushUnsaved();
  void Announce(const std::vector<std::string>& keys) const;
  std::vector<std::string> UnsavedKeys() const;

  Storage& db_;
  ChangeEvent* changed_;
  std::map<std::string, PrefValue> unsaved_;
  bool carried_ = false;  // an open outer transaction holds every unsaved value
  std::vector<std::pair<int, CompanionWriter>> companions_;
  int next_companion_ = 1;
};

// The engine's store, as the game reaches it.
class PlayerPrefs {
 public:
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static KeyValueStore& Store();
};

}  // namespace engine
