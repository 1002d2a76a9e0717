#pragma once
// The browser build's store (engine/storage/storage.h): the page's IndexedDB
// database "tombeck", read whole into memory before the game starts
// (web/tombeck_pre.js) and written one IndexedDB transaction per outermost
// commit: the document and the chunks a tap changed land together or not at
// all.
//
// IndexedDB commits later than Commit returns. A commit here is therefore
// "handed over"; the page reports each one as saved only once the browser
// says the transaction completed (window.tombeck.saved), so a closed tab can
// lose the last taps but never one that was reported saved. A transaction
// that fails is written again by the page, with the commits after it, until
// it lands (and the whole store after the database had to be reopened), so
// the database never holds a commit without the ones before it.
#include "engine/storage/memory_storage.h"

namespace engine {

class IndexedDbStorage : public MemoryStorage {
 public:
  // Takes what the page read at its start; rows it could not read were kept
  // aside by the page. Throws StorageError when the database could not be
  // opened at all (private windows, storage switched off).
  IndexedDbStorage();

 protected:
  void OnCommit(const std::vector<Change>& changes) override;

 private:
  // A write of the chunk rows (voxel/memory_chunk_rows.h) for the page.
  void CommitChunkChange(const Change& change);
};

// The store for the game's start: the page's database, or where it could not
// be opened a store in memory that refuses every commit, with the notice.
GameStorage OpenIndexedDbStorageForGame();

}  // namespace engine
