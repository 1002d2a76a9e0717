#pragma once
// What the game does with a database file it cannot use as it is. A damaged
// file is never deleted or written over: it is renamed beside itself, with a
// suffix no earlier copy holds, and a fresh store is made in its place.
#include <string>

#include "platform/desktop/database.h"

namespace engine {

// Why the path cannot be a database file at all (a folder, a FIFO, a link to
// nothing, …); empty for a regular file, a link to one, or no file yet.
std::string NotAFileProblem(const std::string& path);

// Why a store that opened cannot be used: SQLite's quick check finds damage
// (a truncated file opens and fails later), or its "prefs" table has columns
// other than (key, kind, value) or no primary key on key. Empty when it is
// sound and ours, or new. A check that could not read a page says so too:
// only ReadBackProblem tells damage from a disk that failed a read.
std::string DamageProblem(Database& db);

// Reads every byte of `path` and of its -wal file, if there is one, through
// SQLite's file layer as the store itself reads them. Why a read failed (the
// disk's error: an I/O error is no damage); empty when the files read whole.
std::string ReadBackProblem(const std::string& path);

// Whether an error opening or first reading a file says its bytes are no
// database (as opposed to a busy, read-only or full store).
bool IsDamage(const StorageError& error);
bool IsBusy(const StorageError& error);
// Why nothing can be saved, for the player: what went wrong in plain words,
// then SQLite's own words in brackets.
std::string UnsavableReason(const StorageError& error);

// Renames `path` (and its -wal and -shm files, which belong to it) to
// "<path>.damaged-<n>" for the first n no file has; returns the new path.
// Throws StorageError when the rename fails.
std::string MoveAside(const std::string& path);

}  // namespace engine
