// Moving a damaged or foreign SQLite file of the game (the settings store, the analytics queue)
// out of the way, so the game can start afresh without ever destroying what the player had: the
// old file stays on disk for a human to look at. Also the two tests that decide whether a file
// may be moved at all, shared by every SQLite file the game keeps.
#pragma once

#include <chrono>
#include <filesystem>

#include "engine/result.h"

namespace tp {

// Renames `file` to "<file>.corrupt-<UTC yyyymmdd-hhmmss of now>", adding "-1", "-2"... while
// that name or one of its "-wal" / "-shm" companions is taken. The file's own "-wal" and "-shm"
// companions, when present, move with it (to "<new name>-wal" and "<new name>-shm"), so a stale
// log can never be replayed into a fresh store. Never deletes or overwrites a file. Returns the
// new path of the main file, or an Error naming what could not be moved and why.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                        std::chrono::system_clock::time_point now);

// False when the file plainly is not an SQLite database: it has bytes and they do not start with
// SQLite's 16-byte header. A missing or empty file may become one. Checking this before SQLite
// sees the file means a file that is something else is never opened as a database, which would
// let SQLite adopt and reset a "-wal" file lying beside it.
bool mayBeSqliteFile(const std::filesystem::path& file);

// True when an SQLite result code (primary or extended) says the file's content is damaged or not
// a database (SQLITE_CORRUPT, SQLITE_NOTADB). Every other failure (no permission, I/O error, a
// full disk, another process holding a lock) says nothing about the content, and moving a good
// file away would lose the player's data.
bool sqliteSaysDamaged(int code);

}  // namespace tp
