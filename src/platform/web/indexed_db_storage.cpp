/*
 * Keeps the game's storage in memory and mirrors it to a database that the page owns. At
 * construction the rows the page has already loaded into Module.tombeckStore are copied into the
 * memory storage, and the page's copies are dropped. From then on each commit is turned into a
 * list of operations in Module.tombeckOps, built between a begin and an end call and handed to the
 * page's writer. When the database is not available, OpenIndexedDbStorageForGame falls back to a
 * storage that works in memory and refuses every commit.
 */
#include "platform/web/indexed_db_storage.h"

#include "platform/web/js_string.h"
#include "voxel/memory_chunk_rows.h"

#include <emscripten/emscripten.h>

#include <string>

// clang-format off
EM_JS(int, tombeck_store_ready, (), { return Module.tombeckStore && Module.tombeckStore.db ? 1 : 0; });
// Has a default text, because the store may be missing altogether or carry no error of its own.
EM_JS(char*, tombeck_store_error, (), {
  const text = (Module.tombeckStore && Module.tombeckStore.error) || "the page did not open its database";
  return Module.tombeckCString(text);
});
// The list numbers used by all the readers: 0 is the preferences, 1 the chunks, anything else the
// rows kept aside.
EM_JS(int, tombeck_store_count, (int which), {
  const s = Module.tombeckStore;
  return (which == 0 ? s.prefs : which == 1 ? s.chunks : s.aside).length;
});
// Field `field` of row `row` of list `which`, as text (malloc'd) or number.
EM_JS(char*, tombeck_store_text, (int which, int row, int field), {
  const s = Module.tombeckStore;
  const r = (which == 0 ? s.prefs : which == 1 ? s.chunks : s.aside)[row];
  const text = String(r[field]);
  return Module.tombeckCString(text);
});
// Numbers cross as doubles, which hold whole numbers exactly up to 2^53.
EM_JS(double, tombeck_store_number, (int which, int row, int field), {
  const s = Module.tombeckStore;
  return Number((which == 0 ? s.prefs : which == 1 ? s.chunks : s.aside)[row][field]);
});
// For the chunk and aside lists only; preference rows hold no bytes.
EM_JS(int, tombeck_store_blob_size, (int which, int row, int field), {
  const s = Module.tombeckStore;
  return (which == 1 ? s.chunks : s.aside)[row][field].length;
});
// `out` must have room for the size that tombeck_store_blob_size reports for the same field.
EM_JS(void, tombeck_store_blob, (int which, int row, int field, unsigned char* out), {
  const s = Module.tombeckStore;
  HEAPU8.set((which == 1 ? s.chunks : s.aside)[row][field], out);
});
EM_JS(void, tombeck_store_release, (), {
  const s = Module.tombeckStore;
  s.prefs = []; s.chunks = []; s.aside = [];
});

// Starts from a new list, so operations left by a commit that threw halfway are never sent with
// the next one.
EM_JS(void, tombeck_commit_begin, (), { Module.tombeckOps = []; });
// The strings are copied into the page here, so the C++ pointers need to live only for this call.
EM_JS(void, tombeck_commit_put_pref, (const char* key, int kind, double i, double f, const char* text), {
  Module.tombeckOps.push({op: "pref", key: UTF8ToString(key), value: {kind: kind, i: i, f: f, text: UTF8ToString(text)}});
});
EM_JS(void, tombeck_commit_delete_pref, (const char* key), {
  Module.tombeckOps.push({op: "unpref", key: UTF8ToString(key)});
});
// slice copies the bytes. A view into HEAPU8 would change with the memory under it, and the
// operation outlives the call.
EM_JS(void, tombeck_commit_put_chunk, (const char* save, int x, int y, int z, double revision, const unsigned char* data, int size), {
  Module.tombeckOps.push({op: "chunk", save: UTF8ToString(save), x: x, y: y, z: z, revision: revision,
                          data: HEAPU8.slice(data, data + size)});
});
// Covers every chunk of the save, so its place among the operations matters: chunks put after it
// stay, those put before it go.
EM_JS(void, tombeck_commit_delete_chunks, (const char* save), {
  Module.tombeckOps.push({op: "unchunks", save: UTF8ToString(save)});
});
EM_JS(void, tombeck_commit_keep_aside, (const char* save, int x, int y, int z, double revision, const unsigned char* data, int size, const char* reason), {
  Module.tombeckOps.push({op: "aside", save: UTF8ToString(save), x: x, y: y, z: z, revision: revision,
                          data: HEAPU8.slice(data, data + size), reason: UTF8ToString(reason)});
});
// Hands the commit to the page's writer (tombeck_pre.js), which writes it in
// order and again until it lands; 0 once this tab has handed the game over.
EM_JS(int, tombeck_commit_end, (), { return Module.tombeckCommit(Module.tombeckOps); });
// clang-format on

namespace engine {
namespace {

// Asks for the size first, then has the page fill the buffer; an empty blob skips the copy.
std::vector<std::uint8_t> Blob(int which, int row, int field) {
  std::vector<std::uint8_t> data(static_cast<std::size_t>(tombeck_store_blob_size(which, row, field)));
  if (!data.empty()) tombeck_store_blob(which, row, field, data.data());
  return data;
}

// Fields 1 to 5 are laid out alike in the chunk and aside lists, so one reader serves both; the
// save name (0) and the reason (6) are left to the caller.
voxel::ChunkRow RowOf(int which, int row) {
  voxel::ChunkRow r;
  r.at = {static_cast<int>(tombeck_store_number(which, row, 1)), static_cast<int>(tombeck_store_number(which, row, 2)),
          static_cast<int>(tombeck_store_number(which, row, 3))};
  r.revision = static_cast<std::uint64_t>(tombeck_store_number(which, row, 4));
  r.data = Blob(which, row, 5);
  return r;
}

}  // namespace

// Throws StorageError when the page has no open database, before touching any list, since the
// readers assume that the store exists.
IndexedDbStorage::IndexedDbStorage() : MemoryStorage("browser database tombeck") {
  voxel::MemoryChunkRows& chunks = voxel::MemoryChunkRows::AddTo(*this);
  if (!tombeck_store_ready())
    throw StorageError("browser database tombeck: " + compat::TakeJsString(tombeck_store_error()));
  using What = Change::What;
  // Rows are [key, kind, i, f, text]; [save, x, y, z, revision, data]; and the aside ones add the reason.
  for (int k = 0, n = tombeck_store_count(0); k < n; ++k) {
    PrefValue v;
    // The kind is stored as its number, so the values of PrefKind must keep their meaning for
    // databases already written.
    v.kind = static_cast<PrefKind>(static_cast<int>(tombeck_store_number(0, k, 1)));
    v.i = static_cast<std::int64_t>(tombeck_store_number(0, k, 2));
    v.f = tombeck_store_number(0, k, 3);
    v.text = compat::TakeJsString(tombeck_store_text(0, k, 4));
    Preload({What::PutPref, compat::TakeJsString(tombeck_store_text(0, k, 0)), v, {}});
  }
  for (int k = 0, n = tombeck_store_count(1); k < n; ++k)
    chunks.Preload(compat::TakeJsString(tombeck_store_text(1, k, 0)), RowOf(1, k));
  for (int k = 0, n = tombeck_store_count(2); k < n; ++k)
    chunks.PreloadAside(compat::TakeJsString(tombeck_store_text(2, k, 0)), RowOf(2, k),
                        compat::TakeJsString(tombeck_store_text(2, k, 6)));
  tombeck_store_release();  // the copies now live here
}

// Adds one chunk change to the commit being built, so it belongs between tombeck_commit_begin and
// tombeck_commit_end.
void IndexedDbStorage::CommitChunkChange(const Change& change) {
  using What = voxel::ChunkChange::What;
  const auto* c = dynamic_cast<const voxel::ChunkChange*>(change.part.get());
  // Also catches a null part. The throw leaves OnCommit before its end call, so nothing of that
  // commit reaches the page.
  if (!c) throw StorageError(Describe() + ": a change of a part the page does not keep");
  switch (c->what) {
    case What::Put:
      tombeck_commit_put_chunk(c->save.c_str(), c->row.at.x, c->row.at.y, c->row.at.z,
                               static_cast<double>(c->row.revision), c->row.data.data(),
                               static_cast<int>(c->row.data.size()));
      break;
    case What::DeleteSave:
      tombeck_commit_delete_chunks(c->save.c_str());
      break;
    case What::KeepAside:
      tombeck_commit_keep_aside(c->save.c_str(), c->row.at.x, c->row.at.y, c->row.at.z,
                                static_cast<double>(c->row.revision), c->row.data.data(),
                                static_cast<int>(c->row.data.size()), c->reason.c_str());
      break;
  }
}

// Translates the changes in their given order, which the writer keeps. A normal return means that
// the page has accepted the commit, not that it is already on disk.
void IndexedDbStorage::OnCommit(const std::vector<Change>& changes) {
  if (changes.empty()) return;
  using What = Change::What;
  tombeck_commit_begin();
  for (const Change& c : changes) {
    switch (c.what) {
      case What::PutPref:
        tombeck_commit_put_pref(c.key.c_str(), static_cast<int>(c.pref.kind), static_cast<double>(c.pref.i), c.pref.f,
                                c.pref.text.c_str());
        break;
      case What::DeletePref:
        tombeck_commit_delete_pref(c.key.c_str());
        break;
      case What::Part:
        CommitChunkChange(c);
        break;
    }
  }
  // The page answers 0 once another tab has taken over; the error tells the caller that this
  // commit was not taken.
  if (!tombeck_commit_end())
    throw StorageError(Describe() + ": this tab no longer saves (the game went on in another tab)");
}

namespace {
// Where the page's database cannot be opened (a private window, storage
// switched off): the game runs in memory and no save is ever reported.
class UnsavableStorage : public MemoryStorage {
 public:
  explicit UnsavableStorage(std::string why) : MemoryStorage("the page's memory"), why_(std::move(why)) {
    // Adds the chunk rows just as IndexedDbStorage does, so the game finds the same parts in
    // either storage.
    voxel::MemoryChunkRows::AddTo(*this);
  }

 protected:
  // Throws even for an empty list of changes, so no commit can pass for a save.
  void OnCommit(const std::vector<Change>&) override { throw StorageError(why_); }

 private:
  std::string why_;
};
}  // namespace

// Returns the storage with a notice for the player, empty when the database opened. Only
// StorageError leads to the fallback; other exceptions pass through. If the page gave no reason,
// the notice reads "Progress cannot be saved: browser database tombeck: the page did not open its
// database."
GameStorage OpenIndexedDbStorageForGame() {
  try {
    return {std::make_unique<IndexedDbStorage>(), {}};
  } catch (const StorageError& e) {
    return {std::make_unique<UnsavableStorage>("progress cannot be saved this run (see the storage notice)"),
            "Progress cannot be saved: " + std::string(e.what()) + "."};
  }
}

}  // namespace engine
