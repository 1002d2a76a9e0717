/*
 * Asks the store for its ChunkRows part and throws when it has none.
 */
#include "voxel/chunk_rows.h"

namespace voxel {

ChunkRows& ChunkRowsOf(engine::Storage& storage) {
  if (ChunkRows* rows = storage.Part<ChunkRows>()) return *rows;
  throw engine::StorageError(storage.Describe() + " keeps no chunk rows");
}

}  // namespace voxel
