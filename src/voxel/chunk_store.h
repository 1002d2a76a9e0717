#pragma once
// The world's save of modified chunks: one row per chunk in the game's store
// (the preference store's), keyed by save name and chunk coordinate, through
// the store's chunk rows (chunk_rows.h).
//
// A chunk is written when it is modified and changed since it was last saved.
// Every row carries the chunk's revision; a save made inside someone else's
// transaction (the player document's companion writer) cannot know whether
// that transaction commits, so the chunk stays due until a later save finds
// its revision in the table.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/storage.h"
#include "voxel/chunk.h"
#include "voxel/chunk_codec.h"
#include "voxel/chunk_rows.h"
#include "voxel/voxel_definition.h"

namespace voxel {

class ChunkStore {
 public:
  ChunkStore(engine::Storage& storage, std::string saveName);

  const std::string& saveName() const { return save_; }
  engine::Storage& storage() { return db_; }

  // Writes the chunks that are due. In its own transaction unless one is open,
  // which it then joins. Returns the number of rows written.
  int Save(const std::vector<Chunk*>& chunks, const VoxelDefinitions& types);

  struct BadRow {
    ChunkCoord coord;
    std::string reason;
  };
  struct LoadResult {
    int loaded = 0;
    std::vector<BadRow> bad;
  };
  // Decodes every row of this save; `apply` receives each good one. A bad row
  // is reported and left in place, and kept aside (once) with its reason
  // (the desktop's table voxel_chunks_unreadable): the chunk regenerated in its
  // place is saved over it as soon as it changes, and a row of a newer
  // format, say, must not be lost that way.
  LoadResult Load(const VoxelDefinitions& types,
                  const std::function<void(ChunkCoord, const DecodedChunk&, std::uint64_t revision)>& apply);

  std::uint64_t MaxRevision() const;
  int RowCount() const;
  std::vector<ChunkCoord> Coords() const;
  // Raw access, for tools and tests of damaged saves.
  void WriteRaw(ChunkCoord coord, const std::vector<std::uint8_t>& blob, std::uint64_t revision);
  void DeleteAll();

 private:
  bool RowHasRevision(ChunkCoord coord, std::uint64_t revision) const;

  engine::Storage& db_;
  ChunkRows& rows_;
  std::string save_;
};

}  // namespace voxel
