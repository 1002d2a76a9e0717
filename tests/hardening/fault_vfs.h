#pragma once
// A SQLite VFS over the default "unix" one that fails chosen file operations
// of every database the process opens: the n-th open, read, write, sync,
// truncation, lock or size query from the moment it is armed, or every one of
// them from then on (a disk that stays broken or full). Installed as the
// default VFS on first use, so the game's own Database goes through it
// unchanged; while nothing is armed it only counts.
#include <sqlite3.h>

namespace hardening {

// Lock: taking a file lock or a lock of the shared-memory index (releases pass).
enum class FaultOp { Open, Read, Write, Sync, Truncate, Lock, FileSize };
constexpr int kFaultOps = 7;
const char* FaultOpName(FaultOp op);

// One kind of failure a test injects: which operation, and the SQLite code it returns.
struct FaultKind {
  const char* name;
  FaultOp op;
  int code;
};

class FaultVfs {
 public:
  static FaultVfs& Get();

  // The n-th operation of `op` from now (1-based) fails with `code`; later ones pass.
  void FailNth(FaultOp op, int n, int code);
  // Every operation of `op` from now fails with `code`, until Clear.
  void FailAll(FaultOp op, int code);
  // The n-th operation of `op` from now and every later one fail, until Clear.
  void FailFrom(FaultOp op, int n, int code);
  void Clear();
  // From now until Clear, files open for reading only, as SQLite would find
  // them on a read-only folder (every file, and no new one can be made) or
  // with a read-only database file in a folder it may write.
  enum class ReadOnlyScope { None, Folder, DatabaseFile };
  void ReadOnly(ReadOnlyScope scope) { read_only_ = scope; }
  ReadOnlyScope readOnly() const { return read_only_; }

  // Operations of each kind seen since the last arm or Clear.
  int Count(FaultOp op) const { return counts_[static_cast<int>(op)]; }
  // Whether an armed fault has been returned since the last arm.
  bool Fired() const { return fired_; }

  // Called by the VFS shim: the result code for this operation (SQLITE_OK to let it through).
  int Next(FaultOp op);

 private:
  FaultVfs() = default;
  int counts_[kFaultOps] = {};
  FaultOp op_ = FaultOp::Write;
  int nth_ = 0;       // 0: nothing armed
  bool all_ = false;  // every op_ from the nth_ on fails (every one with nth_ 0)
  int code_ = SQLITE_OK;
  bool fired_ = false;
  ReadOnlyScope read_only_ = ReadOnlyScope::None;
};

}  // namespace hardening
