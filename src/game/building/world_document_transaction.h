#pragma once
// One transaction for a change of the house under construction: the player
// document's writes made while it is open and the world's chunks they speak
// of are committed together, or (after a kill or a failure) not at all.
//
// Open it after the world was changed in memory and before the document is
// written; Commit writes the world's chunks that are due inside the same
// transaction. Every document write in between (each one its own
// transaction otherwise) joins it. Without a world, or without a store,
// it only groups the document's writes.
//
// Why: a tap writes a block and then the document that lists it as built; a
// kill between the two would leave a built cell without its block (a hole the
// player can no longer fill) or a block the document does not know.
//
// A commit that fails is reported (the player is told saving stopped) and
// never thrown: the store then holds the state before the change, whole (a
// transaction with a failed write is never committed), while memory keeps the
// change; the document's store writes it again with the world until it lands.
#include <optional>

#include "engine/storage/storage.h"

namespace engine {
class KeyValueStore;
}
namespace voxel {
class VoxelWorld;
}

namespace tombeck {

class WorldDocumentTransaction {
 public:
  explicit WorldDocumentTransaction(voxel::VoxelWorld* world);
  ~WorldDocumentTransaction();
  WorldDocumentTransaction(const WorldDocumentTransaction&) = delete;
  WorldDocumentTransaction& operator=(const WorldDocumentTransaction&) = delete;

  // Saves the world's due chunks, then commits. Without Commit (an error
  // ended the change) everything written since the opening is rolled back;
  // what changed in memory reaches storage with the next save.
  void Commit();

 private:
  voxel::VoxelWorld* world_;
  engine::KeyValueStore* prefs_ = nullptr;
  bool outer_ = false;  // no transaction was open when this one began
  std::optional<engine::StorageTransaction> tx_;
};

}  // namespace tombeck
