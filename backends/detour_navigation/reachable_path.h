// Polygon paths that end at the reachable point nearest their target. Detour's own partial path
// (when the target cannot be reached) stops at the polygon whose entry point came nearest the
// target, which along a long shore can be metres from the shore point nearest it; agents waiting
// for an unreachable wolf should wait at the latter.
#pragma once

#include <DetourNavMeshQuery.h>

#include "platform/navigation.h"

namespace tp {

struct ReachablePath {
    int count = 0;          // polygons written to the path, from the start's polygon; 0 = none
    bool complete = false;  // the path reaches the target's polygon
    Vec3 end{0, 0, 0};      // the target, or the reachable point nearest it
};

// Searches from startRef/startPos to endRef/endPos and writes at most maxPath polygons to
// `path`. Cost: one A* search, plus one closest-point test per polygon the search reached when
// the target is unreachable (a search that exhausts a level's reachable ground).
ReachablePath findReachablePath(const dtNavMeshQuery& query, const dtQueryFilter& filter,
                                dtPolyRef startRef, const Vec3& startPos, dtPolyRef endRef,
                                const Vec3& endPos, dtPolyRef* path, int maxPath);

}  // namespace tp
