/*
 * Holds an optional storage transaction around document writes, and saves the world inside it
 * before committing.
 */
#include "game/building/world_document_transaction.h"

#include "engine/engine.h"
#include "voxel/voxel_world.h"

namespace tombeck {

WorldDocumentTransaction::WorldDocumentTransaction(voxel::VoxelWorld* world) : world_(world) {
  if (!engine::Engine::HasCurrent()) return;
  engine::Engine& e = engine::Engine::Instance();
  // Without a store or a data directory tx_ stays empty, and Commit then only saves the world.
  if (e.HasStorage() || !e.app().dataDir.empty()) tx_.emplace(e.storage());
}

void WorldDocumentTransaction::Commit() {
  if (world_) world_->SaveGame();
  if (tx_) tx_->Commit();
}

}  // namespace tombeck
