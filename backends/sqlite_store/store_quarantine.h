// Moving a damaged or foreign store file out of the way, so the game can start afresh without
// ever destroying what the player had: the old file stays on disk for a human to look at.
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

}  // namespace tp
