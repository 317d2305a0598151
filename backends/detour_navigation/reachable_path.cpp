#include "backends/detour_navigation/reachable_path.h"

#include <DetourNode.h>

#include <glm/gtc/type_ptr.hpp>

namespace tp {

ReachablePath findReachablePath(const dtNavMeshQuery& query, const dtQueryFilter& filter,
                                dtPolyRef startRef, const Vec3& startPos, dtPolyRef endRef,
                                const Vec3& endPos, dtPolyRef* path, int maxPath) {
    ReachablePath result;
    int count = 0;
    const dtStatus status = query.findPath(startRef, endRef, glm::value_ptr(startPos),
                                           glm::value_ptr(endPos), &filter, path, &count, maxPath);
    if (dtStatusFailed(status) || count == 0) return result;
    result.count = count;
    result.end = endPos;
    result.complete = path[count - 1] == endRef;
    if (result.complete) return result;

    // The search's node pool still holds every polygon it reached, each linked to the polygon it
    // was reached from. Pick the one that comes nearest the target and follow the links back.
    const dtNodePool* pool = query.getNodePool();
    const dtNode* best = nullptr;
    float bestDistance = 0;
    Vec3 bestPoint = endPos;
    for (int i = 1; i <= pool->getNodeCount(); ++i) {
        const dtNode* node = pool->getNodeAtIdx(static_cast<unsigned int>(i));
        if (node == nullptr || node->id == 0 ||
            (node->flags & (DT_NODE_OPEN | DT_NODE_CLOSED)) == 0) {
            continue;
        }
        float point[3];
        if (dtStatusFailed(
                query.closestPointOnPoly(node->id, glm::value_ptr(endPos), point, nullptr))) {
            continue;
        }
        const Vec3 p(point[0], point[1], point[2]);
        const float d = glm::distance(p, endPos);
        if (best == nullptr || d < bestDistance) {
            best = node;
            bestDistance = d;
            bestPoint = p;
        }
    }
    if (best == nullptr) return result;

    int length = 0;
    for (const dtNode* n = best; n != nullptr; n = pool->getNodeAtIdx(n->pidx))
        ++length;
    if (length > maxPath || pool->getNodeAtIdx(static_cast<unsigned int>(1))->id != startRef) {
        // Too long to hold, or not from this search: keep Detour's own partial path, ending on
        // its last polygon at the point nearest the target.
        float point[3];
        if (dtStatusSucceed(query.closestPointOnPoly(path[count - 1], glm::value_ptr(endPos), point,
                                                     nullptr))) {
            result.end = Vec3(point[0], point[1], point[2]);
        }
        return result;
    }
    int i = length;
    for (const dtNode* n = best; n != nullptr; n = pool->getNodeAtIdx(n->pidx))
        path[--i] = n->id;
    result.count = length;
    result.end = bestPoint;
    return result;
}

}  // namespace tp
