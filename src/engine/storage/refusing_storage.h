#pragma once
// A store that reads another and refuses every write: for a run that must not
// save (a data folder it could not lock against a second game). Each write
// and each transaction throws StorageError with the reason, so no save is
// ever reported made; reads show the saved game as it is.
#include <memory>
#include <string>

#include "engine/storage/storage.h"

namespace engine {

class RefusingStorage : public Storage {
 public:
  RefusingStorage(std::unique_ptr<Storage> inner, std::string why) : inner_(std::move(inner)), why_(std::move(why)) {}

  std::string Describe() const override { return inner_->Describe(); }
  void Begin() override { Refuse(); }
  void Commit() override { Refuse(); }
  void Rollback() noexcept override {}
  bool InTransaction() const override { return false; }

  void PutPref(const std::string&, const PrefValue&) override { Refuse(); }
  std::optional<PrefValue> GetPref(const std::string& key) const override { return inner_->GetPref(key); }
  void DeletePref(const std::string&) override { Refuse(); }
  std::vector<std::string> PrefKeys() const override { return inner_->PrefKeys(); }
  std::string PrefKindOf(const std::string& key) const override { return inner_->PrefKindOf(key); }
  void CopyPref(const std::string&, const std::string&) override { Refuse(); }

  // The inner store's parts: their reads show the saved game, and their
  // writes, made inside a transaction, are refused with it. A part's own
  // preparation (the chunk table where a save from before the world kept
  // chunks has none) still reaches the inner store.
  std::vector<StoragePart*> Parts() override { return inner_->Parts(); }

  Storage& inner() { return *inner_; }

 private:
  [[noreturn]] void Refuse() const { throw StorageError(Describe() + ": " + why_); }

  std::unique_ptr<Storage> inner_;
  std::string why_;
};

}  // namespace engine
