#pragma once
// A store held in memory, with the transaction rules of every back-end: the
// outermost commit publishes the transaction's changes at once, a rollback
// drops them. Parts kept beside the preferences (voxel/memory_chunk_rows.h)
// write through WritePart and so share the transactions. The browser's store
// is this plus a journal of each committed transaction that the page writes
// into its database.
#include <functional>
#include <map>
#include <memory>

#include "engine/storage/storage.h"

namespace engine {

class MemoryStorage : public Storage {
 public:
  explicit MemoryStorage(std::string name = "memory store") : name_(std::move(name)) {}

  std::string Describe() const override { return name_; }
  void Begin() override;
  void Commit() override;
  void Rollback() noexcept override;
  bool InTransaction() const override { return depth_ > 0; }

  void PutPref(const std::string& key, const PrefValue& value) override;
  std::optional<PrefValue> GetPref(const std::string& key) const override;
  void DeletePref(const std::string& key) override;
  std::vector<std::string> PrefKeys() const override;
  std::string PrefKindOf(const std::string& key) const override;
  void CopyPref(const std::string& from, const std::string& to) override;

  // A change a part kept in memory made (WritePart), handed to OnCommit in
  // its place among the transaction's changes.
  struct PartChange {
    virtual ~PartChange() = default;
  };
  // One change of a committed transaction, in the order it was made.
  struct Change {
    enum class What : std::uint8_t { PutPref, DeletePref, Part } what;
    std::string key;  // pref key
    PrefValue pref;
    std::shared_ptr<const PartChange> part;
  };

  // Keeps `part` with this store (Part<T>() finds it).
  void AddPart(std::unique_ptr<StoragePart> part) { parts_.push_back(std::move(part)); }
  std::vector<StoragePart*> Parts() override;
  // For a part kept in memory: `apply` makes the change at once, inside the
  // open transaction or as a transaction of its own; `undo` takes it back if
  // that transaction rolls back; `change` reaches OnCommit in its place.
  void WritePart(std::shared_ptr<const PartChange> change, const std::function<void()>& apply,
                 std::function<void()> undo);

 protected:
  // Called at the outermost commit with the transaction's changes, before
  // they are published; throwing refuses the commit (the changes are dropped
  // by the rollback that follows).
  virtual void OnCommit(const std::vector<Change>& changes) { (void)changes; }
  // Puts a change in place as already stored (what a back-end read at its
  // start): no transaction, no OnCommit.
  void Preload(const Change& change);

 private:
  // Runs one change: inside the open transaction, or as a transaction of its own.
  void Write(Change change);
  void Apply(const Change& change);

  std::string name_;
  std::map<std::string, PrefValue> prefs_;
  std::vector<std::unique_ptr<StoragePart>> parts_;
  int depth_ = 0;
  bool spoiled_ = false;  // an inner level rolled back: the outer cannot commit
  // The open transaction: its changes (applied already, so reads see them)
  // and how to undo them, newest last.
  std::vector<Change> pending_;
  std::vector<std::function<void()>> undo_;
};

}  // namespace engine
