// DetourNavigation: the navigation world on Recast/Detour. build() runs the Recast build
// (recast_tile_builder) and hands the tiles to a Detour mesh; every query and every agent then
// works on Detour alone. One object holds all the state: the mesh, its query object and scratch
// buffers, and the agents; there are no globals, and several worlds may live side by side.
//
// Agents walk Detour path corridors (see nav_agent.h for why not DetourCrowd); the world adds
// separation, local avoidance and overlap between them through a proximity grid, and runs at most
// kReplansPerUpdate deferred re-plans and kTopologyPassesPerUpdate path tidyings per update.
#pragma once

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourObstacleAvoidance.h>
#include <DetourProximityGrid.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "backends/detour_navigation/nav_agent.h"
#include "backends/detour_navigation/nav_tile_set.h"
#include "platform/navigation.h"

namespace tp {

class DetourNavigation : public NavigationWorld {
  public:
    // Path searches keep up to this many nodes: enough to cross a 256 x 256 m level, and to give
    // up on an unreachable target with the best partial path after exploring that much.
    static constexpr int kMaxSearchNodes = 8192;
    static constexpr int kMaxQueryPath = 2048;
    static constexpr int kReplansPerUpdate = 16;
    static constexpr int kTopologyPassesPerUpdate = 4;

    DetourNavigation();
    ~DetourNavigation() override;
    DetourNavigation(const DetourNavigation&) = delete;
    DetourNavigation& operator=(const DetourNavigation&) = delete;

    NavStatus build(const NavBuildInput& input) override;
    bool hasMesh() const override { return query_ != nullptr; }
    NavMeshStats meshStats() const override { return stats_; }
    NavStatus saveCache(const std::filesystem::path& file) const override;
    NavStatus loadCache(const std::filesystem::path& file, const NavBuildInput& input) override;

    std::optional<Vec3> nearestPoint(const Vec3& position, const Vec3& halfExtents) const override;
    NavPath findPath(const Vec3& from, const Vec3& to) const override;
    std::optional<float> pathDistance(const Vec3& from, const Vec3& to) const override;
    void setQueryExtents(const Vec3& halfExtents) override;
    Vec3 queryExtents() const override { return extents_; }

    NavAgentId createAgent(const AgentDesc& desc, const Vec3& position) override;
    void removeAgent(NavAgentId agent) override;
    bool isAlive(NavAgentId agent) const override;
    AgentDesc agentDesc(NavAgentId agent) const override;
    void setAgentDesc(NavAgentId agent, const AgentDesc& desc) override;
    bool setDestination(NavAgentId agent, const Vec3& destination) override;
    void resetPath(NavAgentId agent) override;
    Vec3 steeringTarget(NavAgentId agent) const override;
    NavPathState pathState(NavAgentId agent) const override;
    float remainingDistance(NavAgentId agent) const override;
    float stoppingDistance(NavAgentId agent) const override;
    void setStoppingDistance(NavAgentId agent, float metres) override;
    void setStopped(NavAgentId agent, bool stopped) override;
    bool isStopped(NavAgentId agent) const override;
    void setEnabled(NavAgentId agent, bool enabled) override;
    bool isEnabled(NavAgentId agent) const override;
    void setUpdateUpAxis(NavAgentId agent, bool update) override;
    bool updateUpAxis(NavAgentId agent) const override;
    bool isOnMesh(NavAgentId agent) const override;
    Vec3 agentPosition(NavAgentId agent) const override;
    Vec3 agentVelocity(NavAgentId agent) const override;
    Quat agentRotation(NavAgentId agent) const override;
    bool warp(NavAgentId agent, const Vec3& position) override;
    void update(float dt) override;

  private:
    struct MeshFree {
        void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
    };
    struct QueryFree {
        void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
    };
    struct GridFree {
        void operator()(dtProximityGrid* p) const { dtFreeProximityGrid(p); }
    };
    struct AvoidanceFree {
        void operator()(dtObstacleAvoidanceQuery* p) const { dtFreeObstacleAvoidanceQuery(p); }
    };
    struct Slot {
        std::uint32_t generation = 1;
        std::unique_ptr<NavAgent> agent;
    };

    NavAgent* find(NavAgentId id) const;
    NavQueryContext context() const;
    NavStatus adopt(NavTileSet tiles, std::uint64_t key, bool fromCache, double startMs);
    void clearMesh();
    void placeAgentsAgain();
    AgentDesc sanitized(const AgentDesc& desc);
    void runDeferredWork();
    void fillGrid();
    void steerAroundNeighbours();
    void resolveOverlaps();

    std::unique_ptr<dtNavMesh, MeshFree> mesh_;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query_;  // after mesh_: destroyed first
    dtQueryFilter filter_;
    Vec3 extents_{5, 10, 5};
    NavMeshStats stats_;
    std::uint64_t inputKey_ = 0;

    std::vector<Slot> slots_;
    std::vector<std::uint32_t> freeSlots_;
    std::vector<NavAgent*> present_;  // agents taking part in this update step, grid ids index it
    std::unique_ptr<dtProximityGrid, GridFree> grid_;
    int gridPool_ = 0;
    float gridCell_ = 0;
    float gridMaxRadius_ = 0;      // largest radius in the grid: how far boxes reach past centres
    std::vector<Vec3> stepStart_;  // per present_ agent: position before update
    std::vector<Vec3> pushes_;     // per present_ agent: overlap correction
    std::vector<NavAgent*> replanQueue_, tidyQueue_;
    std::unique_ptr<dtObstacleAvoidanceQuery, AvoidanceFree> avoidance_;
    dtObstacleAvoidanceParams avoidanceParams_{};

    mutable std::vector<dtPolyRef> pathScratch_;
    mutable std::vector<float> pointScratch_;
    mutable bool staleLogged_ = false;
    bool badAgentValueLogged_ = false;
    // Each kind of bad value is logged the first time only, so a broken caller cannot flood the
    // log.
    bool badExtentsLogged_ = false;
    bool badDestinationLogged_ = false;
    bool badStepLogged_ = false;
};

}  // namespace tp
