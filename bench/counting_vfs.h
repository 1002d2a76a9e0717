#pragma once
// A pass-through SQLite VFS that counts what reaches the files: writes and
// syncs of the main database file (checkpoints) and of its WAL (a frame per
// page committed), so a benchmark can show what one save
// costs the storage, not only how long it took. Installed as the default VFS,
// so every connection opened afterwards goes through it; it never changes
// what is written.
#include <sqlite3.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>

namespace bench {

// SQLite writes a WAL frame as two calls, its 24-byte header and then the
// page, so a write of a page's size or more counts as a page; the smaller ones
// are those headers and the WAL's own header.
constexpr int kSmallestPage = 512;

struct FileCounts {
  std::uint64_t pages = 0;
  std::uint64_t writes = 0;
  std::uint64_t bytes = 0;
  std::uint64_t syncs = 0;
};

struct StorageCounts {
  FileCounts db;   // the main database file: page writes by checkpoints
  FileCounts wal;  // the write-ahead log: a frame per page committed
  FileCounts other;
};

class CountingVfs {
 public:
  static CountingVfs& Install() {
    static CountingVfs vfs;
    return vfs;
  }
  StorageCounts counts() const { return counts_; }

 private:
  struct File {
    sqlite3_file base;  // must come first: SQLite sees a File as a sqlite3_file
    FileCounts* counts;
    sqlite3_file* real;  // allocated right after this struct, szOsFile bytes
  };

  CountingVfs() {
    real_ = sqlite3_vfs_find(nullptr);
    if (!real_) throw std::runtime_error("counting VFS: SQLite has no default VFS");
    vfs_ = *real_;
    vfs_.zName = "tombeck-counting";
    vfs_.pAppData = this;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.xOpen = &Open;
    methods_ = {};
    methods_.iVersion = 3;
    methods_.xClose = [](sqlite3_file* f) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xClose(file->real);
    };
    methods_.xRead = [](sqlite3_file* f, void* p, int n, sqlite3_int64 off) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xRead(file->real, p, n, off);
    };
    methods_.xWrite = [](sqlite3_file* f, const void* p, int n, sqlite3_int64 off) {
      File* file = reinterpret_cast<File*>(f);
      ++file->counts->writes;
      if (n >= kSmallestPage) ++file->counts->pages;
      file->counts->bytes += static_cast<std::uint64_t>(n);
      return file->real->pMethods->xWrite(file->real, p, n, off);
    };
    methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xTruncate(file->real, size);
    };
    methods_.xSync = [](sqlite3_file* f, int flags) {
      File* file = reinterpret_cast<File*>(f);
      ++file->counts->syncs;
      return file->real->pMethods->xSync(file->real, flags);
    };
    methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xFileSize(file->real, size);
    };
    methods_.xLock = [](sqlite3_file* f, int lock) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xLock(file->real, lock);
    };
    methods_.xUnlock = [](sqlite3_file* f, int lock) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xUnlock(file->real, lock);
    };
    methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xCheckReservedLock(file->real, out);
    };
    methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xFileControl(file->real, op, arg);
    };
    methods_.xSectorSize = [](sqlite3_file* f) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xSectorSize(file->real);
    };
    methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xDeviceCharacteristics(file->real);
    };
    methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xShmMap(file->real, page, size, extend, out);
    };
    methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xShmLock(file->real, offset, n, flags);
    };
    methods_.xShmBarrier = [](sqlite3_file* f) {
      File* file = reinterpret_cast<File*>(f);
      file->real->pMethods->xShmBarrier(file->real);
    };
    methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xShmUnmap(file->real, deleteFlag);
    };
    methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 off, int n, void** out) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xFetch(file->real, off, n, out);
    };
    methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 off, void* p) {
      File* file = reinterpret_cast<File*>(f);
      return file->real->pMethods->xUnfetch(file->real, off, p);
    };
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("counting VFS: cannot register");
  }

  static int Open(sqlite3_vfs* vfs, const char* name, sqlite3_file* f, int flags, int* outFlags) {
    auto* self = static_cast<CountingVfs*>(vfs->pAppData);
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->counts = (flags & SQLITE_OPEN_MAIN_DB) ? &self->counts_.db
                   : (flags & SQLITE_OPEN_WAL)   ? &self->counts_.wal
                                                 : &self->counts_.other;
    file->base.pMethods = nullptr;
    const int rc = self->real_->xOpen(self->real_, name, file->real, flags, outFlags);
    // Only a file the real VFS opened has methods to forward to (and a close to run).
    if (file->real->pMethods) file->base.pMethods = &self->methods_;
    return rc;
  }

  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  sqlite3_io_methods methods_{};
  StorageCounts counts_;
};

inline StorageCounts operator-(const StorageCounts& a, const StorageCounts& b) {
  auto sub = [](const FileCounts& x, const FileCounts& y) {
    return FileCounts{x.pages - y.pages, x.writes - y.writes, x.bytes - y.bytes, x.syncs - y.syncs};
  };
  return {sub(a.db, b.db), sub(a.wal, b.wal), sub(a.other, b.other)};
}

}  // namespace bench
