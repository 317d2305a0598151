// The navmesh cache file: the tiles of a built mesh, stamped with the key of the input they were
// built from, so a level whose terrain and obstacles have not changed skips the Recast build.
//
// Layout (native byte order, this machine only): the 8-byte magic "TPNAVMC1", the Detour data
// version, the size of a polygon reference, the input key, a checksum of everything after the
// header, the dtNavMeshParams fields, the tile count, then per tile its byte size and its Detour
// data. An accidentally damaged file is caught by the checksum; since anyone who can write the
// file can also recompute that, every tile is then checked field by field against the bytes
// present and against the level's own build layout (nav_tile_check.h) before Detour sees it.
#pragma once

#include <DetourNavMesh.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "backends/detour_navigation/nav_tile_set.h"
#include "backends/detour_navigation/recast_tile_builder.h"
#include "engine/result.h"

namespace tp {

// Writes every tile of the mesh through writeFileAtomically (engine/safe_file.h): a crash halfway
// leaves the old cache (or none), never half a file, and a link at the path is replaced, not
// followed. The folder must exist.
Result<void> writeNavCache(const std::filesystem::path& file, std::uint64_t inputKey,
                           const dtNavMesh& mesh);

// Reads the tiles back. Fails when the file is missing, was made from another input or by an
// incompatible Detour, is damaged, or does not fit `layout` (the layout of the input's build);
// the error names the first thing found wrong.
Result<NavTileSet> readNavCache(const std::filesystem::path& file, std::uint64_t inputKey,
                                const NavTileLayout& layout);

// Stamps a cache image (a whole file's bytes) with inputKey and recomputes its checksum, as
// anyone rewriting the file can: tests and the fuzzer use it to make damaged caches that the
// checksum does not catch. Images shorter than the header are left alone.
void sealNavCacheImage(std::vector<unsigned char>& image, std::uint64_t inputKey);

}  // namespace tp
