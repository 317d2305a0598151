// The Recast side of navigation: turns a level's terrain, obstacles and unwalkable areas into
// Detour tile data. Nothing here answers queries; DetourNavigation takes the tiles over.
//
// The terrain is cut into square tiles (NavBuildSettings::tileSize) that are voxelised and
// polygonised independently on worker threads, so a large level builds in a fraction of the
// single-tile time and no tile outgrows Detour's 16-bit vertex indices. Each tile sees only the
// terrain cells and boxes overlapping it (plus a border of agentRadius + 3 cells, so the tiles
// meet seamlessly).
#pragma once

#include "backends/detour_navigation/nav_tile_set.h"
#include "engine/result.h"
#include "platform/navigation.h"

namespace tp {

// What a mesh built from an input looks like before any tile is made: the Detour grid (origin,
// tile size, tile and polygon limits), the grid's extent, and the values every tile header
// carries. A cached mesh must match it exactly to be used for that input.
struct NavTileLayout {
    dtNavMeshParams params{};
    int tilesX = 0;
    int tilesZ = 0;
    float cellSize = 0;
    float cellHeight = 0;
    float walkableHeight = 0;
    float walkableRadius = 0;
    float walkableClimb = 0;
};

// The layout of the build of an input that passed checkNavInput. Fails when the terrain needs
// more tiles than the grid allows.
Result<NavTileLayout> navTileLayout(const NavBuildInput& input);

// Builds every tile. The input must have passed checkNavInput. Fails when Recast or Detour
// reports an error, when a tile holds more polygons than the tile grid leaves room for, or when
// nothing at all is walkable. Tiles without walkable ground are left out.
Result<NavTileSet> buildNavTiles(const NavBuildInput& input);

// The CPUs this process may run on (its affinity mask, as taskset or a container's CPU set
// leave it); the machine's thread count where the mask cannot be read. At least 1. A build with
// NavBuildSettings::threads = 0 starts this many workers.
int usableCpuCount();

}  // namespace tp
