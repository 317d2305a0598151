// The output of a navmesh build, before Detour takes it over: the layout of the tile grid and
// one block of Detour tile data per tile that holds any walkable polygon. Produced by the Recast
// build or read from a cache file; DetourNavigation hands the blocks to a dtNavMesh, which then
// owns them.
#pragma once

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include <memory>
#include <vector>

namespace tp {

struct DetourFree {
    void operator()(unsigned char* data) const { dtFree(data); }
};

// One tile's data, allocated with dtAlloc as dtNavMesh::addTile(DT_TILE_FREE_DATA) expects.
struct NavTileData {
    std::unique_ptr<unsigned char, DetourFree> bytes;
    int size = 0;
};

struct NavTileSet {
    dtNavMeshParams params{};
    std::vector<NavTileData> tiles;
    int polygons = 0;
};

}  // namespace tp
