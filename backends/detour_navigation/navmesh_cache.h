// The navmesh cache file: the tiles of a built mesh, stamped with the key of the input they were
// built from, so a level whose terrain and obstacles have not changed skips the Recast build.
//
// Layout (native byte order, this machine only): the 8-byte magic "TPNAVMC1", the Detour data
// version, the size of a polygon reference, the input key, a checksum of everything after the
// header, the dtNavMeshParams fields, the tile count, then per tile its byte size and its Detour
// data. A damaged file is caught by the checksum before Detour sees a byte of it.
#pragma once

#include <DetourNavMesh.h>

#include <cstdint>
#include <filesystem>

#include "backends/detour_navigation/nav_tile_set.h"
#include "engine/result.h"

namespace tp {

// Writes every tile of the mesh. The file is written under a temporary name and renamed, so a
// crash halfway leaves the old cache (or none), never half a file.
Result<void> writeNavCache(const std::filesystem::path& file, std::uint64_t inputKey,
                           const dtNavMesh& mesh);

// Reads the tiles back. Fails when the file is missing, was made from another input or by an
// incompatible Detour, or is damaged.
Result<NavTileSet> readNavCache(const std::filesystem::path& file, std::uint64_t inputKey);

}  // namespace tp
