/*
 * Puts a layer between SQLite and its unix VFS that can refuse file operations on demand. Open
 * places a ShimFile in front of the real file and hands SQLite the method table, so later calls on
 * that file arrive here, and the faultable ones ask FaultVfs::Next before they are forwarded. What
 * fails is held in one process-wide FaultVfs, set by the arming methods and counted by Next.
 * Writes, truncations, syncs and deletions are also reported to PowerCut. The first FaultVfs::Get
 * registers the layer, so it has to come before a database is opened that should pass through it.
 */
#include "hardening/fault_vfs.h"

#include "hardening/power_cut.h"

#include <cstring>
#include <stdexcept>

namespace hardening {
namespace {

// Looked up by name, because once the shim is registered the default VFS is the shim itself. Null
// if SQLite was built without it, which Get turns into an exception.
sqlite3_vfs* Real() {
  static sqlite3_vfs* real = sqlite3_vfs_find("unix");
  return real;
}

// Our file: the method table the shim forwards through, then the real file.
struct ShimFile {
  // Must stay the first member: SQLite only knows the sqlite3_file pointer, and the casts here
  // rely on both addresses being the same.
  sqlite3_file base;
  sqlite3_file* real;
  const char* name;  // SQLite keeps it valid until the file is closed
};
sqlite3_file* R(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->real; }

// Closing is not counted and cannot be made to fail, so the real handle is released even while a
// fault is armed.
int Close(sqlite3_file* f) { return R(f)->pMethods->xClose(R(f)); }
int Read(sqlite3_file* f, void* p, int n, sqlite3_int64 o) {
  // Asked before forwarding, so a refused operation never touches the real file. The other
  // faultable methods do the same.
  if (int rc = FaultVfs::Get().Next(FaultOp::Read); rc != SQLITE_OK) return rc;
  return R(f)->pMethods->xRead(R(f), p, n, o);
}
const char* NameOf(sqlite3_file* f) { return reinterpret_cast<ShimFile*>(f)->name; }
int Write(sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
  if (int rc = FaultVfs::Get().Next(FaultOp::Write); rc != SQLITE_OK) return rc;
  // Comes after the fault check, since a refused write changes nothing, and before the real write,
  // while the file still has its old contents.
  PowerCut::Get().BeforeChange(NameOf(f));
  return R(f)->pMethods->xWrite(R(f), p, n, o);
}
int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  if (int rc = FaultVfs::Get().Next(FaultOp::Truncate); rc != SQLITE_OK) return rc;
  PowerCut::Get().BeforeChange(NameOf(f));
  return R(f)->pMethods->xTruncate(R(f), size);
}
int Sync(sqlite3_file* f, int flags) {
  if (int rc = FaultVfs::Get().Next(FaultOp::Sync); rc != SQLITE_OK) return rc;
  PowerCut::Get().BeforeChange(NameOf(f));
  const int rc = R(f)->pMethods->xSync(R(f), flags);
  // Reported only if the real sync succeeded; a failed one promises nothing about what is on the
  // disk.
  if (rc == SQLITE_OK) PowerCut::Get().Synced(NameOf(f));
  return rc;
}
int FileSize(sqlite3_file* f, sqlite3_int64* size) {
  if (int rc = FaultVfs::Get().Next(FaultOp::FileSize); rc != SQLITE_OK) return rc;
  return R(f)->pMethods->xFileSize(R(f), size);
}
int Lock(sqlite3_file* f, int level) {
  if (int rc = FaultVfs::Get().Next(FaultOp::Lock); rc != SQLITE_OK) return rc;
  return R(f)->pMethods->xLock(R(f), level);
}
int Unlock(sqlite3_file* f, int level) { return R(f)->pMethods->xUnlock(R(f), level); }
int CheckReservedLock(sqlite3_file* f, int* out) { return R(f)->pMethods->xCheckReservedLock(R(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return R(f)->pMethods->xFileControl(R(f), op, arg); }
int SectorSize(sqlite3_file* f) { return R(f)->pMethods->xSectorSize(R(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return R(f)->pMethods->xDeviceCharacteristics(R(f)); }
int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  return R(f)->pMethods->xShmMap(R(f), region, size, extend, out);
}
int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
  // SQLite takes and releases these locks through the same call, told apart by the flag; only
  // taking one counts as a Lock operation.
  if (flags & SQLITE_SHM_LOCK)
    if (int rc = FaultVfs::Get().Next(FaultOp::Lock); rc != SQLITE_OK) return rc;
  return R(f)->pMethods->xShmLock(R(f), offset, n, flags);
}
void ShmBarrier(sqlite3_file* f) { R(f)->pMethods->xShmBarrier(R(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return R(f)->pMethods->xShmUnmap(R(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return R(f)->pMethods->xFetch(R(f), o, n, out); }
int Unfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return R(f)->pMethods->xUnfetch(R(f), o, p); }

// Filled by position, in the order of sqlite3_io_methods. Lock, Unlock and Sync share a signature,
// so swapping them would still compile.
const sqlite3_io_methods kMethods = {
    3,
    Close,
    Read,
    Write,
    Truncate,
    Sync,
    FileSize,
    Lock,
    Unlock,
    CheckReservedLock,
    FileControl,
    SectorSize,
    DeviceCharacteristics,
    ShmMap,
    ShmLock,
    ShmBarrier,
    ShmUnmap,
    Fetch,
    Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
  auto* shim = reinterpret_cast<ShimFile*>(file);
  // SQLite closes a file after a failed open if its method table is set. Leaving it null until the
  // real open succeeds keeps Close away from a real file that was never opened.
  shim->base.pMethods = nullptr;
  shim->name = name;
  if (int rc = FaultVfs::Get().Next(FaultOp::Open); rc != SQLITE_OK) return rc;
  // The real file's object lies directly behind the shim, in the extra room that szOsFile asks
  // for.
  shim->real = reinterpret_cast<sqlite3_file*>(shim + 1);
  const auto scope = FaultVfs::Get().readOnly();
  const bool readOnly = scope == FaultVfs::ReadOnlyScope::Folder ||
                        (scope == FaultVfs::ReadOnlyScope::DatabaseFile && (flags & SQLITE_OPEN_MAIN_DB));
  // Temporary files have no name and are left writable; opens that are already read-only need no
  // change.
  if (readOnly && name && (flags & SQLITE_OPEN_READWRITE)) {
    if (scope == FaultVfs::ReadOnlyScope::Folder && (flags & SQLITE_OPEN_CREATE)) {
      int exists = 0;
      Real()->xAccess(Real(), name, SQLITE_ACCESS_EXISTS, &exists);
      if (!exists) return SQLITE_CANTOPEN;  // a read-only folder makes no new file
    }
    // The create flag has to go as well, since SQLite allows it only together with read-write. An
    // existing database asked for as read-write and create is thus opened read-only.
    flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
  }
  const int rc = Real()->xOpen(Real(), name, shim->real, flags, outFlags);
  // The table above is version 3 (shared memory, memory maps), as the unix VFS's files are.
  if (rc == SQLITE_OK) shim->base.pMethods = &kMethods;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  // Told before the file is gone. Deletion is not among the operations that can be made to fail.
  PowerCut::Get().Deleted(name);
  return Real()->xDelete(Real(), name, syncDir);
}
// This and the calls below pass Real() on, not the pointer received, so the unix VFS works on its
// own object.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return Real()->xAccess(Real(), name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return Real()->xFullPathname(Real(), name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return Real()->xDlOpen(Real(), name); }
void DlError(sqlite3_vfs*, int n, char* out) { Real()->xDlError(Real(), n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return Real()->xDlSym(Real(), handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { Real()->xDlClose(Real(), handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return Real()->xRandomness(Real(), n, out); }
int Sleep(sqlite3_vfs*, int micro) { return Real()->xSleep(Real(), micro); }
int CurrentTime(sqlite3_vfs*, double* out) { return Real()->xCurrentTime(Real(), out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return Real()->xGetLastError(Real(), n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return Real()->xCurrentTimeInt64(Real(), out); }

// Static because SQLite keeps the pointer it is registered with and does not copy the structure.
sqlite3_vfs& Shim() {
  static sqlite3_vfs vfs = [] {
    sqlite3_vfs v;
    std::memset(&v, 0, sizeof v);
    // Version 2 includes xCurrentTimeInt64 but not the system-call hooks of version 3, which stay
    // null here.
    v.iVersion = 2;
    // SQLite allocates this many bytes per file. With 8-byte pointers ShimFile takes 24, so a real
    // file of N bytes gives 24 + N.
    v.szOsFile = static_cast<int>(sizeof(ShimFile)) + Real()->szOsFile;
    v.mxPathname = Real()->mxPathname;
    v.zName = "tombeck-fault";
    v.xOpen = Open;
    v.xDelete = Delete;
    v.xAccess = Access;
    v.xFullPathname = FullPathname;
    v.xDlOpen = DlOpen;
    v.xDlError = DlError;
    v.xDlSym = DlSym;
    v.xDlClose = DlClose;
    v.xRandomness = Randomness;
    v.xSleep = Sleep;
    v.xCurrentTime = CurrentTime;
    v.xGetLastError = GetLastError;
    v.xCurrentTimeInt64 = CurrentTimeInt64;
    return v;
  }();
  return vfs;
}

}  // namespace

const char* FaultOpName(FaultOp op) {
  // Indexed by the enum's value, so the names must keep the order of FaultOp.
  static const char* const names[kFaultOps] = {"open", "read", "write", "sync", "truncate", "lock", "file size"};
  return names[static_cast<int>(op)];
}

FaultVfs& FaultVfs::Get() {
  static FaultVfs* faults = [] {
    if (!Real()) throw std::logic_error("SQLite has no unix VFS");
    // The 1 makes it the default, which is how databases opened without naming a VFS come through
    // here.
    if (sqlite3_vfs_register(&Shim(), 1) != SQLITE_OK) throw std::logic_error("cannot register the fault VFS");
    // Never deleted, so a database closed late during exit can still reach it.
    return new FaultVfs();
  }();
  return *faults;
}

void FaultVfs::FailNth(FaultOp op, int n, int code) {
  // Clearing first restarts the counts, so n is counted from this call. It also lifts a read-only
  // scope, so ReadOnly has to be called after arming, not before.
  Clear();
  op_ = op;
  nth_ = n;
  code_ = code;
}

void FaultVfs::FailAll(FaultOp op, int code) {
  Clear();
  op_ = op;
  // The position stays 0 from Clear, so the first operation already meets the condition in Next.
  all_ = true;
  code_ = code;
}

void FaultVfs::FailFrom(FaultOp op, int n, int code) {
  Clear();
  op_ = op;
  nth_ = n;
  all_ = true;
  code_ = code;
}

void FaultVfs::Clear() {
  for (int& c : counts_) c = 0;
  nth_ = 0;
  all_ = false;
  // This is what disarms: with SQLITE_OK here Next lets everything pass, so op_ can keep its old
  // value.
  code_ = SQLITE_OK;
  fired_ = false;
  read_only_ = ReadOnlyScope::None;
}

int FaultVfs::Next(FaultOp op) {
  // Counted before the check and for every kind, armed or not, so Count also works on a run
  // without faults.
  const int seen = ++counts_[static_cast<int>(op)];
  if (op != op_ || code_ == SQLITE_OK) return SQLITE_OK;
  // With n = 3, FailNth refuses only the third operation, while FailFrom refuses the third, the
  // fourth and so on until Clear.
  if (all_ ? seen >= nth_ : seen == nth_) {
    fired_ = true;
    return code_;
  }
  return SQLITE_OK;
}

}  // namespace hardening
