#pragma once
// What the game does with a database file it cannot use as it is. A damaged
// file is never deleted or written over: it is renamed beside itself, with a
// suffix no earlier copy holds, and a fresh store is made in its place.
#include <string>

#include "engine/database.h"

namespace engine {

// Why the path cannot be a database file at all (a folder, a FIFO, a link to
// nothing, …); empty for a regular file, a link to one, or no file yet.
std::string NotAFileProblem(const std::string& path);

// Why a store that opened cannot be used: SQLite's quick check finds damage
// (a truncated file opens and fails later), or its "prefs" table has columns
// other than (key, kind, value). Empty when it is sound and ours, or new.
std::string DamageProblem(Database& db);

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
