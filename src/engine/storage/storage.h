#pragma once
// Where the game keeps what it saves: the preference values (the player
// document among them), and beside them the parts layers above keep in the
// same transactions (the world's chunk rows). One interface, a home per host
// (its back-ends: the SQLite file on the desktop, the browser's database).
//
// Contract every back-end keeps:
// - Writes outside a transaction are each one transaction of their own.
// - Begin/Commit/Rollback nest: only the outermost pair reaches the back-end;
//   an inner Commit only closes its level. An inner Rollback cannot take back
//   the writes made at its level alone, so it spoils the outer transaction:
//   the outer Commit then throws and everything is rolled back (a save is
//   stored whole or not at all, never without the part that failed).
// - Commit returns only once the change is durable. A back-end that cannot
//   know that at once (the browser's) says so through Durable(): the game then
//   counts a save as made only when the back-end reports it.
// - Every failure throws StorageError naming the store, what was being done
//   and why.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class StorageError : public std::runtime_error {
 public:
  explicit StorageError(const std::string& what, int code = 0) : std::runtime_error(what), code_(code) {}
  // The back-end's own result code (SQLite's primary code: SQLITE_BUSY,
  // SQLITE_NOTADB, …); 0 when the error did not come from the back-end.
  int code() const { return code_; }

 private:
  int code_;
};

enum class PrefKind : std::uint8_t { Int = 0, Float = 1, String = 2 };

struct PrefValue {
  PrefKind kind = PrefKind::String;
  std::int64_t i = 0;
  double f = 0;
  std::string text;  // the value of a String; Int and Float as their text
};

// A part of the store that a layer above the engine defines and the back-end
// keeps beside the preferences, in the same transactions (the voxel world's
// chunk rows). A part's writes are made inside a transaction of the store, so
// a store that refuses its transactions refuses them too.
class StoragePart {
 public:
  virtual ~StoragePart() = default;
};

class Storage {
 public:
  virtual ~Storage() = default;

  // "database /data/tombeck.db", for messages.
  virtual std::string Describe() const = 0;

  virtual void Begin() = 0;
  virtual void Commit() = 0;
  virtual void Rollback() noexcept = 0;
  virtual bool InTransaction() const = 0;

  virtual void PutPref(const std::string& key, const PrefValue& value) = 0;
  virtual std::optional<PrefValue> GetPref(const std::string& key) const = 0;
  virtual void DeletePref(const std::string& key) = 0;
  virtual std::vector<std::string> PrefKeys() const = 0;  // sorted
  // What the row under `key` holds, as stored: "text", "int" or "float" when
  // its kind mark and its value agree, otherwise a description such as
  // "kind 7 holding an integer"; empty when there is no row.
  virtual std::string PrefKindOf(const std::string& key) const = 0;
  // Copies the row under `from` to the new key `to` exactly as stored (kind
  // mark and value bytes); throws StorageError when there is no such row.
  virtual void CopyPref(const std::string& from, const std::string& to) = 0;

  // The back-end's part of type T (see StoragePart), or null where it keeps none.
  template <class T>
  T* Part() {
    for (StoragePart* part : Parts())
      if (auto* found = dynamic_cast<T*>(part)) return found;
    return nullptr;
  }
  // Every part this back-end keeps.
  virtual std::vector<StoragePart*> Parts() { return {}; }
};

// A transaction by scope: rolled back unless committed.
class StorageTransaction {
 public:
  explicit StorageTransaction(Storage& storage) : storage_(storage) { storage_.Begin(); }
  ~StorageTransaction() {
    if (!done_) storage_.Rollback();
  }
  StorageTransaction(const StorageTransaction&) = delete;
  StorageTransaction& operator=(const StorageTransaction&) = delete;
  // A commit that throws leaves the transaction open; the destructor rolls it back.
  void Commit() {
    if (done_) return;
    storage_.Commit();
    done_ = true;
  }

 private:
  Storage& storage_;
  bool done_ = false;
};

// Whether the back-end already waited and tried again before it gave up (a
// lock held elsewhere, a shared index it could not take): another try at once
// would only wait as long again.
bool AlreadyRetried(const StorageError& error);

// A save that failed, from the code that caught the error. Failures come in
// episodes (a full disk stays full for many saves): the first of an episode
// is logged in one line, the rest are counted, and the next commit that
// succeeds ends the episode with one line of its own.
void ReportSaveFailure(std::string_view what, const StorageError& error);
// Back-ends call these: after a durable outermost commit, and when closed.
void EndSaveFailureEpisode();
void ForgetSaveFailures();

// What the player is told while an episode lasts: set by its first failure
// ("Progress is not being saved (…). …"), empty again once a save works.
// `serial` grows with every change, for a view that shows it.
struct SaveFailureNotice {
  std::string text;
  int serial = 0;
};
const SaveFailureNotice& CurrentSaveFailureNotice();
// A notice of the caller's own for the same place (a save that cannot be
// read, so this run saves nothing); it stays until a save works.
void ShowSaveFailureNotice(const std::string& text);

// The store for the game's start (HostBackends::OpenStorageForGame): a store
// always comes back; `notice` says for the player when nothing can be saved.
struct GameStorage {
  std::unique_ptr<Storage> storage;
  std::string notice;  // empty when saves work
};

}  // namespace engine
