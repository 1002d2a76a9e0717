/*
 * Sorts what can go wrong with a database file into not a file, damaged, busy or failing to read,
 * and renames a damaged one out of the way. The functions share no state; OpenSqliteStorageForGame
 * sets their order: NotAFileProblem before SQLite opens the path, DamageProblem over a read-only
 * connection, ReadBackProblem to rule out the disk, and MoveAside last. The three Problem
 * functions answer with text for the player or the log, where an empty string means nothing was
 * found.
 */
#include "platform/desktop/store_recovery.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <stdio.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <vector>

namespace engine {

std::string NotAFileProblem(const std::string& path) {
  struct stat link {};
  // lstat looks at the path itself, so a link whose target is missing gets past this line and is
  // caught by the stat below, which follows it.
  if (lstat(path.c_str(), &link) != 0) return {};  // nothing there yet
  struct stat target {};
  if (stat(path.c_str(), &target) != 0) return "it is a link to nothing (" + std::string(std::strerror(errno)) + ")";
  if (S_ISREG(target.st_mode)) return {};
  if (S_ISDIR(target.st_mode)) return "it is a folder, not a file";
  if (S_ISFIFO(target.st_mode)) return "it is a FIFO, not a file";
  if (S_ISSOCK(target.st_mode)) return "it is a socket, not a file";
  return "it is a device, not a file";
}

// The quick check runs in its own block, so its statement is gone before the table is looked at.
// It stops at the first problem, and a file without one gives the single row "ok".
std::string DamageProblem(Database& db) {
  {
    Database::Statement check(db, "PRAGMA quick_check(1)");
    if (check.Step() && check.Text(0) != "ok") return "SQLite's check says: " + check.Text(0);
  }
  // A missing table gives no rows, which is how a new store passes as sound. The order by cid
  // matters, since the comparison below also turns down the right columns in another order. pk is
  // a column's place in the primary key counted from 1, and 0 for one outside it.
  Database::Statement st(db, "SELECT name, pk FROM pragma_table_info('prefs') ORDER BY cid");
  std::vector<std::string> columns;
  bool keyIsPrimary = false;
  while (st.Step()) {
    columns.push_back(st.Text(0));
    keyIsPrimary = keyIsPrimary || (st.Text(0) == "key" && st.Int(1) == 1);
  }
  if (columns.empty()) return {};
  if (columns == std::vector<std::string>{"key", "kind", "value"}) {
    // Without it a save cannot replace its row and every save fails.
    if (!keyIsPrimary) return "its prefs table has no primary key on key";
    return {};
  }
  std::string list;
  for (const auto& c : columns) list += (list.empty() ? "" : ", ") + c;
  return "its prefs table has the columns (" + list + "), not (key, kind, value)";
}

namespace {

// Reads the file in blocks of 64 KiB and throws the bytes away; only the first error is kept, and
// it ends the loop. The file is opened through the vfs directly, with no connection, so page
// contents are not judged here.
std::string ReadWhole(sqlite3_vfs* vfs, const std::string& path) {
  // The file layer wants a name as SQLite makes them (it looks for options after it).
  struct Name {
    sqlite3_filename name;
    ~Name() { sqlite3_free_filename(name); }
  } name{sqlite3_create_filename(path.c_str(), "", "", 0, nullptr)};
  if (!name.name) return "out of memory reading " + path;
  // The vfs says how many bytes its file object needs. Units of max_align_t keep it aligned and
  // the + 1 rounds up: with 32-byte units, 120 bytes give 3 + 1 = 4 units, or 128 bytes.
  std::vector<std::max_align_t> space(static_cast<std::size_t>(vfs->szOsFile) / sizeof(std::max_align_t) + 1);
  auto* file = reinterpret_cast<sqlite3_file*>(space.data());
  // xOpen can set pMethods even when it fails, and then the file must still be closed. Clearing it
  // first lets the failure branch tell the two cases apart.
  file->pMethods = nullptr;
  int outFlags = 0;
  if (const int rc = vfs->xOpen(vfs, name.name, file, SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB, &outFlags);
      rc != SQLITE_OK) {
    if (file->pMethods) file->pMethods->xClose(file);
    return path + " cannot be opened to read (" + sqlite3_errstr(rc) + ")";
  }
  std::string problem;
  sqlite3_int64 size = 0;
  if (const int rc = file->pMethods->xFileSize(file, &size); rc != SQLITE_OK) {
    problem = "the size of " + path + " cannot be read (" + sqlite3_errstr(rc) + ")";
  } else {
    std::vector<char> buffer(1 << 16);
    for (sqlite3_int64 at = 0; at < size && problem.empty(); at += static_cast<sqlite3_int64>(buffer.size())) {
      // The last block is cut to what is left: a file of 100000 bytes is read as 65536 and then
      // 34464.
      const int n = static_cast<int>(std::min<sqlite3_int64>(static_cast<sqlite3_int64>(buffer.size()), size - at));
      // A short read is the file's end moving (no error of the disk); only an error counts.
      if (const int got = file->pMethods->xRead(file, buffer.data(), n, at);
          got != SQLITE_OK && got != SQLITE_IOERR_SHORT_READ)
        problem = "reading " + path + " at byte " + std::to_string(at) + " failed (" + sqlite3_errstr(got) + ")";
    }
  }
  file->pMethods->xClose(file);
  return problem;
}

}  // namespace

std::string ReadBackProblem(const std::string& path) {
  sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  if (!vfs) return "SQLite has no file layer";
  std::string problem = ReadWhole(vfs, path);
  struct stat st {};
  // The journal is read only after the main file came through, so a problem there is reported
  // first. Having no -wal file is normal and no problem.
  if (problem.empty() && ::stat((path + "-wal").c_str(), &st) == 0) problem = ReadWhole(vfs, path + "-wal");
  return problem;
}

// Disk errors are left out on purpose: the start-up loop retries those and then runs without
// saving, while a code listed here can lead to the file being moved aside.
bool IsDamage(const StorageError& error) {
  return error.code() == SQLITE_NOTADB || error.code() == SQLITE_CORRUPT || error.code() == SQLITE_FORMAT;
}

// The start-up loop waits and tries again on these codes until its deadline; after that they are
// treated like other errors that are not damage.
bool IsBusy(const StorageError& error) { return error.code() == SQLITE_BUSY || error.code() == SQLITE_LOCKED; }

std::string UnsavableReason(const StorageError& error) {
  std::string plain;
  switch (error.code()) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      plain = "another program holds the saved game";
      break;
    case SQLITE_FULL:
      plain = "the disk is full";
      break;
    case SQLITE_READONLY:
      plain = "the save file or its folder can only be read";
      break;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_AUTH:
      plain = "the save file cannot be opened or made";
      break;
    case SQLITE_IOERR:
      plain = "the disk reports an error";
      break;
    default:
      plain = "the saved game cannot be used";
      break;
  }
  // Our messages end with SQLite's text after the last ": ".
  const std::string what = error.what();
  // The last separator is the one wanted, as a path or an earlier part may hold one too: "a: b:
  // disk I/O error" gives "disk I/O error". A message without one is shown whole.
  const auto colon = what.rfind(": ");
  return plain + " (" + (colon == std::string::npos ? what : what.substr(colon + 2)) + ")";
}

namespace {

// rename that fails instead of replacing an existing target.
bool RenameNoReplace(const std::string& from, const std::string& to, int& err) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  err = errno;
  // These two codes mean that the file system or the kernel lacks the flag. Anything else, EEXIST
  // included, goes back to the caller in err, which has a meaning only when the result is false.
  if (err != EINVAL && err != ENOSYS) return false;
  // A file system without the flag: check, then rename (a narrow race, on a folder only this game uses).
  struct stat st {};
  if (lstat(to.c_str(), &st) == 0) {
    err = EEXIST;
    return false;
  }
  // A plain rename silently replaces an existing file, hence the check just above.
  if (std::rename(from.c_str(), to.c_str()) == 0) return true;
  err = errno;
  return false;
}

// With lstat a link to nothing also counts as a taken name.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace

std::string MoveAside(const std::string& path) {
  for (int n = 1; n < 10000; ++n) {
    const std::string aside = path + ".damaged-" + std::to_string(n);
    // All three names must be free, so that the set stays together under one number: a lone
    // ".damaged-1-wal" is enough to move on to 2.
    if (Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm")) continue;
    int err = 0;
    if (!RenameNoReplace(path, aside, err)) {
      // The name was taken between the check and the rename, so the next number is tried.
      if (err == EEXIST) continue;
      throw StorageError("cannot move the damaged database " + path + " aside to " + aside + ": " + std::strerror(err));
    }
    // Its journal belongs to it: left behind, a fresh store could read it as its own.
    for (const char* suffix : {"-wal", "-shm"}) {
      if (!Exists(path + suffix)) continue;
      if (!RenameNoReplace(path + suffix, aside + suffix, err))
        throw StorageError("cannot move " + path + suffix + " aside to " + aside + suffix + ": " + std::strerror(err));
    }
    return aside;
  }
  throw StorageError("cannot move the damaged database " + path + " aside: every name up to .damaged-9999 is taken");
}

}  // namespace engine
