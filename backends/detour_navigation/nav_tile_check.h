// Checks one block of Detour tile data from outside the process (a cache file) before Detour
// sees it. dtNavMesh::addTile trusts every count in the tile header: it lays its arrays out from
// them and writes the link free list into the block, so a header that promises more than the
// block holds is a write out of bounds. Here every count is held against the bytes present and
// every index against the array it points into, and the header against the layout the level's
// own build would give it.
#pragma once

#include <cstddef>

#include "backends/detour_navigation/recast_tile_builder.h"
#include "engine/result.h"

namespace tp {

// Ok when `data` (size bytes) is a tile that Detour can take over without reading or writing
// outside it and that fits `layout`: magic and version, a place on the grid, walkable sizes and
// bounds as built, no off-mesh connections (builds make none), and polygons, detail meshes and
// bounding-volume nodes whose indices all stay inside their arrays. The polygons must also be
// shaped as Recast makes them (convex, one winding, inner edges shared both ways, portals on
// the tile side they name, detail meshes with an outline): Detour's walks from polygon to
// polygon rely on that to end. Otherwise an Error naming the first field found wrong. Cost: one
// pass over the tile.
Result<void> checkNavTile(const unsigned char* data, std::size_t size, const NavTileLayout& layout);

}  // namespace tp
