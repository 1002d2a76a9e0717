#include "game/building/world_document_transaction.h"

#include "engine/engine.h"
#include "engine/player_prefs.h"
#include "voxel/voxel_world.h"

namespace tombeck {
namespace {
constexpr const char* kNotSaved = "a change of the house was not saved";
}  // namespace

WorldDocumentTransaction::WorldDocumentTransaction(voxel::VoxelWorld* world) : world_(world) {
  if (!engine::Engine::HasCurrent()) return;
  engine::Engine& e = engine::Engine::Instance();
  if (!e.HasStorage() && e.app().dataDir.empty()) return;
  try {
    prefs_ = &e.prefs();
    outer_ = !e.storage().InTransaction();
    tx_.emplace(e.storage());
  } catch (const engine::StorageError& error) {
    // No transaction to join (the store is locked or failing): each document
    // write of the change is then a save of its own, and every one of those
    // carries the world's chunks with it.
    engine::ReportSaveFailure(kNotSaved, error);
  }
}

WorldDocumentTransaction::~WorldDocumentTransaction() {
  if (tx_) {
    tx_.reset();  // rolled back
    if (outer_) prefs_->EndOuterTransaction(false);
  }
}

void WorldDocumentTransaction::Commit() {
  if (!tx_) {
    // The change's own saves may all have failed: one more try, with the document.
    if (world_ && prefs_) world_->SaveGame();
    return;
  }
  try {
    if (world_) world_->SaveGame();
    tx_->Commit();
    tx_.reset();
    // Nested in another, only that one's commit stores anything.
    if (outer_) prefs_->EndOuterTransaction(true);
  } catch (const engine::StorageError& error) {
    // Nothing of the change is in the store (the transaction rolls back whole),
    // and memory keeps it: the world and the document stay as the player sees
    // them, and the next save, or the store's retry, writes them together.
    tx_.reset();
    if (outer_) prefs_->EndOuterTransaction(false);
    engine::ReportSaveFailure(kNotSaved, error);
  }
}

}  // namespace tombeck
